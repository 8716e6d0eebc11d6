/*
 * Edits one controller's digital lighthead signature in two views: a form with vendor, model,
 * serial and one tab per LED circuit, and a raw page that shows each signature byte as a hex cell.
 * m_signature is the shared copy everything passes through. It is filled from the controller, from
 * an XML file or from whichever view is visible, and both views are redrawn from it. Reading runs
 * the read-lighthead transaction. Writing sends each page as a raw command and then reads the
 * device back.
 */
#include "CDidDlg.h"

#include "CCircuitWidget.h"
#include "ClippedText.h"
#include "FocusChain.h"
#include "ModalSeam.h"
#include "PollPause.h"
#include "RawSignatureCells.h"
#include "ReplySearch.h"

#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CDIDLightheadXMLReader.h"
#include "lighthead/CDIDLightheadXMLWriter.h"
#include "lighthead/XmlDocumentLimits.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidgetItem>

#include <array>

namespace lulib {

namespace {

// Given to Create for the blank signature shown when no controller is attached.
constexpr int kBlankFamily = 0x23;
constexpr int kCellSize = 26;
constexpr int kRawReplySize = 256;
// Limit for each page write before scaling: with m_timeScale at 0.5, PollUntil gets 5000 ms.
constexpr qint64 kPageTimeoutMs = 10000;
// Both strings are passed without their NUL: sizeof minus 1 gives 2 terminator bytes here and 4
// reply bytes below.
const char kRawTerminator[] = "U!";
const char kPageWritten[] = "UL#0";

} // namespace

CDidDlg::CDidDlg(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_lastDir(QStringLiteral(".")),
      m_fileFilter(QStringLiteral("LuLib lighthead signature files (*.lulib_did)"))
{
    setupUi(this);
    for (QLabel* label : {m_ctrlConnection, m_ctrlModel, m_ctrlUserName})
        AllowClipping(label);
    // Tab leaves the read-only table instead of walking its 512 cells.
    m_dataTable->setTabKeyNavigation(false);
    // Named for screen readers after the page that shows it; its corner
    // button selects every byte.
    m_dataTable->setAccessibleName(m_dataTab->tabText(m_dataTab->indexOf(tab_3)));
    if (auto* corner = m_dataTable->findChild<QAbstractButton*>())
        corner->setAccessibleName(tr("Select All"));
    // The tab widgets join the chain through their tab bars (see SetFocusChain).
    SetFocusChain({m_dataTab, m_vendorEdit, m_modelEdit, m_serialEdit, m_addButton, m_removeButton, m_circuitsTab,
                   m_dataTable});
    connect(m_readButton, &QPushButton::clicked, this, &CDidDlg::OnReadEEPROM);
    connect(m_writeButton, &QPushButton::clicked, this, &CDidDlg::OnWriteEEPROM);
    connect(m_openButton, &QPushButton::clicked, this, &CDidDlg::OnOpenFile);
    connect(m_saveButton, &QPushButton::clicked, this, &CDidDlg::OnSaveFile);
    connect(m_addButton, &QPushButton::clicked, this, &CDidDlg::AddCircuit);
    connect(m_removeButton, &QPushButton::clicked, this, &CDidDlg::RemoveCircuit);
    connect(m_dataTab, &QTabWidget::currentChanged, this, &CDidDlg::RawTabUpdate);
    // Pages left from the designed form are removed so the tab count equals the circuit count;
    // removeTab does not delete a page, hence the delete.
    while (m_circuitsTab->count() > 0) {
        QWidget* page = m_circuitsTab->widget(0);
        m_circuitsTab->removeTab(0);
        delete page;
    }
    UpdateCircuitsTabStop();
}

CCircuitWidget* CDidDlg::GetCircuitPage(int index) const
{
    // Null for an index past the last tab; callers here pass only indices below count(), and
    // AddCircuit adds only CCircuitWidget pages.
    return dynamic_cast<CCircuitWidget*>(m_circuitsTab->widget(index));
}

void CDidDlg::SetController(ILuController controller)
{
    m_controller = controller;
    // A controller can list a signature whose handle is gone: look before use.
    if (!controller.IsNull() && controller.GetSignature(0).GetHandle() != nullptr) {
        SetClippedText(m_ctrlConnection, QString::fromStdString(controller.GetConnectionParam(0)));
        SetClippedText(m_ctrlModel, QString::fromStdString(controller.GetControllerModel()));
        SetClippedText(m_ctrlUserName, QString::fromStdString(controller.GetUserDefinedName()));
    } else {
        SetClippedText(m_ctrlConnection, tr("Not Connected"));
        SetClippedText(m_ctrlModel, QString());
        SetClippedText(m_ctrlUserName, QString());
        // A controller whose signature has no handle is dropped, so later reads and writes see a
        // null controller.
        m_controller = ILuController();
        m_readButton->setEnabled(false);
        m_writeButton->setEnabled(false);
        m_signature.Create(kBlankFamily);
    }
    UpdateFromController();
}

void CDidDlg::UpdateFromController()
{
    // Without a usable signature, m_signature keeps its current bytes, such as the blank one
    // SetController made.
    if (!m_controller.IsNull() && m_controller.GetSignatureCount() > 0) {
        ILuSignatureInterface signature = m_controller.GetSignature(0);
        if (signature.GetHandle() != nullptr)
            m_signature.CopyFrom(&signature);
    }
    UpdateFormFromSignature();
    UpdateRawTabFromSignature();
    // Coming from the raw page, this emits currentChanged, so RawTabUpdate rebuilds m_signature
    // from the form that was just filled; filling both views first keeps that rebuild in step.
    m_dataTab->setCurrentIndex(0);
}

void CDidDlg::UpdateFormFromSignature()
{
    // A signature without all its pages shows an empty form and no circuit tabs.
    if (!m_signature.ArePagesFull()) {
        m_uniqueIdLabel->clear();
        m_vendorEdit->clear();
        m_modelEdit->clear();
        m_serialEdit->clear();
        while (m_circuitsTab->count() > 0)
            RemoveCircuit();
        return;
    }
    CDIDLightheadFormat format;
    format.ReadFromSignature(m_signature);
    m_uniqueIdLabel->setText(format.m_signatureIdString);
    m_vendorEdit->setText(QString::fromLatin1(format.m_vendor));
    m_modelEdit->setText(QString::fromLatin1(format.m_model));
    m_serialEdit->setText(QString::fromLatin1(format.m_serialNumber));
    // Tabs are trimmed or added at the end until they match: three tabs and one circuit removes
    // Circuit 3, then Circuit 2.
    while (m_circuitsTab->count() > format.m_circuits.size())
        RemoveCircuit();
    while (m_circuitsTab->count() < format.m_circuits.size())
        AddCircuit();
    for (int i = 0; i < format.m_circuits.size(); ++i)
        ShowCircuitRecord(*GetCircuitPage(i), format.m_circuits.at(i));
}

void CDidDlg::UpdateSignatureFromForm()
{
    CDIDLightheadFormat format;
    format.m_vendor = m_vendorEdit->text().toLatin1();
    format.m_model = m_modelEdit->text().toLatin1();
    format.m_serialNumber = m_serialEdit->text().toLatin1();
    for (int i = 0; i < m_circuitsTab->count(); ++i)
        format.m_circuits.append(ReadCircuitRecord(*GetCircuitPage(i)));
    CLightheadLEDData::AssignFirstChannels(format.m_circuits);
    format.WriteToSignature(m_signature);
}

void CDidDlg::UpdateRawTabFromSignature()
{
    // Without full pages the cells are blanked, but the table keeps its size.
    if (!m_signature.ArePagesFull()) {
        for (int row = 0; row < m_dataTable->rowCount(); ++row) {
            for (int column = 0; column < m_dataTable->columnCount(); ++column) {
                if (QTableWidgetItem* cell = m_dataTable->item(row, column))
                    cell->setText(QString());
            }
        }
        return;
    }
    const int pages = m_signature.GetPagesCount();
    const int pageSize = m_signature.GetPagesSize();
    // The headers' own minimum would make the 26-pixel cells wider.
    m_dataTable->horizontalHeader()->setMinimumSectionSize(kCellSize);
    m_dataTable->verticalHeader()->setMinimumSectionSize(kCellSize);
    m_dataTable->setRowCount(pages);
    m_dataTable->setColumnCount(pageSize);
    for (int row = 0; row < pages; ++row) {
        m_dataTable->setRowHeight(row, kCellSize);
        const QByteArray* page = m_signature.GetPageQ(row);
        for (int column = 0; column < pageSize; ++column) {
            // Bytes missing from a short or absent page show as 0: a 10-byte page in a 16-column
            // table fills columns 10 to 15 with zero.
            const quint8 byte = page && column < page->size() ? quint8(page->at(column)) : 0;
            m_dataTable->setItem(row, column, new QTableWidgetItem(FormatHexCell(byte)));
        }
    }
    for (int column = 0; column < pageSize; ++column)
        m_dataTable->setColumnWidth(column, kCellSize);
}

void CDidDlg::UpdateSignatureFromRawTab()
{
    const int pageSize = m_signature.GetPagesSize();
    // Rows follow the signature's page count, not the table's, and a missing cell is parsed from
    // an empty string.
    for (int row = 0; row < m_signature.GetPagesCount(); ++row) {
        QByteArray page(pageSize, '\0');
        for (int column = 0; column < pageSize; ++column) {
            const QTableWidgetItem* cell = m_dataTable->item(row, column);
            page[column] = char(ParseHexCell(cell ? cell->text() : QString()));
        }
        m_signature.SetPage(row, page);
    }
    // Recomputes the checksum so it matches the edited bytes.
    m_signature.UpdateCRC();
}

// Runs on every page change of m_dataTab, whichever page is left, and always takes the form as the
// source before redrawing the cells.
void CDidDlg::RawTabUpdate(int /*index*/)
{
    UpdateSignatureFromForm();
    UpdateRawTabFromSignature();
}

void CDidDlg::TakeSignatureFromView()
{
    if (m_dataTab->currentIndex() == 1)
        UpdateSignatureFromRawTab();
    else
        UpdateSignatureFromForm();
}

void CDidDlg::SetBusy(bool busy)
{
    // Started runs while the controls are still enabled, ControlsUpdated once they are disabled,
    // and Ended after they are enabled again.
    if (busy)
        m_actionFocus.Started();
    setEnabled(!busy);
    if (busy)
        m_actionFocus.ControlsUpdated();
    else
        m_actionFocus.Ended();
    // Paints at once, because the caller goes on with device work before returning to the event
    // loop.
    repaint();
}

void CDidDlg::OnReadEEPROM()
{
    SetBusy(true);
    ReadEEPROM();
    SetBusy(false);
}

bool CDidDlg::ReadEEPROM()
{
    bool read = false;
    // A null controller or a refused transaction leaves read false without waiting.
    if (!m_controller.IsNull() && m_controller.BeginTransaction(LULIB_TRANSACTION_READ_LIGHTHEAD))
        read = m_controller.WaitForTransaction();
    // Runs whatever the outcome, so the views show what the controller holds even after a failed
    // read.
    UpdateFromController();
    return read;
}

void CDidDlg::OnWriteEEPROM()
{
    const QMessageBox::StandardButton answer =
        Modal().messageBox(this, QMessageBox::Question, tr("LuLibClient"),
                           tr("Write new digital lighthead signature?\n"), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    SetBusy(true);
    // The visible page decides whether the form or the hex cells are written.
    TakeSignatureFromView();
    WriteEEPROM();
    // Reads back even when a page failed, so the views show what the device now reports.
    ReadEEPROM();
    SetBusy(false);
}

bool CDidDlg::WriteEEPROM()
{
    if (m_controller.IsNull())
        return false;
    // WritePage sits left of &&, so a false result so far never skips the call: two failing pages
    // still let the third be sent.
    bool written = true;
    // A failed page does not end the write: the others still get their chance.
    for (int page = 0; page < m_signature.GetPagesCount(); ++page)
        written = WritePage(page) && written;
    return written;
}

bool CDidDlg::WritePage(int page)
{
    const QByteArray* data = m_signature.GetPageQ(page);
    // The page number is written in decimal and the bytes in lowercase hex: page 2 holding 01 AB
    // gives UL#2#01ab followed by a carriage return, and a missing page sends no hex.
    const QByteArray request =
        "UL#" + QByteArray::number(page) + '#' + (data ? data->toHex() : QByteArray()) + '\r';
    // A fresh zeroed buffer for every request, so an earlier reply cannot
    // answer for this one.
    std::array<char, kRawReplySize> reply{};
    m_controller.SetBuffersForRawSend(request.constData(), unsigned(request.size()), reply.data(),
                                      unsigned(reply.size()), kRawTerminator, unsigned(sizeof(kRawTerminator) - 1));
    if (!m_controller.BeginTransaction(LULIB_TRANSACTION_RAW))
        return false;
    // The limit is kPageTimeoutMs scaled by m_timeScale; on timeout the transaction is aborted and
    // the page counts as failed.
    if (!firmware::PollUntil([this] { return m_controller.IsTransactionDone(); },
                             qint64(kPageTimeoutMs * m_timeScale))) {
        m_controller.AbortTransaction();
        return false;
    }
    m_controller.WaitForTransaction();
    // The whole 256-byte buffer is searched, so the marker counts wherever it appears in the
    // reply.
    return ContainsBytes(reply.data(), reply.size(), kPageWritten, sizeof(kPageWritten) - 1);
}

void CDidDlg::RememberDirectory(const QString& fileName)
{
    // Stored before the file is read or written, so a failed open or save still moves the next
    // dialog's starting folder.
    m_lastDir = QFileInfo(fileName).absolutePath();
}

void CDidDlg::OnOpenFile()
{
    const QString fileName = AskFileName(this, ModalSeam::FileMode::Open,
                                         tr("Open digital lighthead signature from file"), m_lastDir, m_fileFilter);
    if (fileName.isEmpty())
        return;
    RememberDirectory(fileName);
    QByteArray document;
    // A file that cannot be read, or XML the reader rejects, returns with m_signature unchanged
    // and no message.
    if (!ReadXmlFile(fileName, &document))
        return;
    CDIDLightheadFormat format;
    CDIDLightheadXMLReader reader(&format);
    if (!reader.Read(document))
        return;
    // The raw cells are drawn before the form, and the current page stays as it is.
    format.WriteToSignature(m_signature);
    UpdateRawTabFromSignature();
    UpdateFormFromSignature();
}

void CDidDlg::OnSaveFile()
{
    const QString fileName = AskFileName(this, ModalSeam::FileMode::Save,
                                         tr("Save digital lighthead signature to file"), m_lastDir, m_fileFilter);
    if (fileName.isEmpty())
        return;
    RememberDirectory(fileName);
    TakeSignatureFromView();
    CDIDLightheadFormat format;
    // An unparsable or invalid signature returns without a message, unlike a failed write below.
    if (!format.ReadFromSignature(m_signature) || !format.m_isValid)
        return;
    CDIDLightheadXMLWriter writer(&format);
    // The name on a line of its own: a name never reads as markup.
    if (!writer.WriteFile(fileName))
        Modal().messageBox(this, QMessageBox::Critical, tr("LuLibClient"),
                           tr("Could not save file!\n%1").arg(fileName), QMessageBox::Ok,
                           QMessageBox::Ok);
}

void CDidDlg::AddCircuit()
{
    auto* page = new CCircuitWidget();
    // Numbered from the current count, so with two pages the new one is Circuit 3; addTab gives
    // the parentless page its parent.
    m_circuitsTab->addTab(page, tr("Circuit %1").arg(m_circuitsTab->count() + 1));
    UpdateCircuitsTabStop();
}

void CDidDlg::RemoveCircuit()
{
    // Only the last page is removed, so the remaining titles stay numbered 1 to count; an empty
    // tab widget is left as it is.
    const int last = m_circuitsTab->count() - 1;
    if (last < 0)
        return;
    QWidget* page = m_circuitsTab->widget(last);
    m_circuitsTab->removeTab(last);
    delete page;
    UpdateCircuitsTabStop();
}

// TabFocus lets the bar take focus by Tab only; this is set again after every add and remove.
void CDidDlg::UpdateCircuitsTabStop()
{
    // An empty bar has nothing to read or choose.
    m_circuitsTab->tabBar()->setFocusPolicy(m_circuitsTab->count() > 0 ? Qt::TabFocus : Qt::NoFocus);
}

} // namespace lulib
