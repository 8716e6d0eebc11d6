/*
 * Shows the reference pages in a dialog: a CReferenceBrowser holds the page and its history, which
 * enables the Back and Forward buttons, while one message line beneath it reports trials, refusals
 * and viewer failures and is hidden while empty. ShowPage or ShowNoReference decides what is
 * shown. A link clicked inside a page stays in the browser when it is local, goes to the outside
 * viewer after a question when it is http or https, and is otherwise refused with a message.
 */
#include "CHelpWindow.h"

#include "CReferenceBrowser.h"
#include "ModalSeam.h"
#include "OutsideViewer.h"
#include "ReferenceFiles.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace lulib {

namespace {

// Local files appear as plain paths and any other address as its display string, for use in
// messages.
QString Shown(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
}

} // namespace

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent), m_viewer(new COutsideViewer(this))
{
    setObjectName(QStringLiteral("CHelpWindow"));
    setWindowTitle(tr("LuLibSDK API Reference"));
    m_browser = new CReferenceBrowser(this);
    m_browser->setObjectName(QStringLiteral("m_browser"));
    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("m_messageLabel"));
    m_messageLabel->setAccessibleName(tr("Message"));
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setFrameShape(QFrame::StyledPanel);
    // The address of a refused link can be copied from here.
    m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Hidden until ShowMessage gives it a non-empty text.
    m_messageLabel->hide();
    m_backButton = new QPushButton(tr("Back"), this);
    m_backButton->setObjectName(QStringLiteral("m_backButton"));
    // Off until the browser's backwardAvailable or forwardAvailable signals, connected below, turn
    // these buttons on.
    m_backButton->setEnabled(false);
    m_forwardButton = new QPushButton(tr("Forward"), this);
    m_forwardButton->setObjectName(QStringLiteral("m_forwardButton"));
    m_forwardButton->setEnabled(false);
    m_outsideButton = new QPushButton(tr("Open in Web Browser"), this);
    m_outsideButton->setObjectName(QStringLiteral("m_outsideButton"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* row = new QHBoxLayout;
    row->addWidget(m_backButton);
    row->addWidget(m_forwardButton);
    row->addWidget(m_outsideButton);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(m_messageLabel);
    layout->addLayout(row);

    connect(m_browser, &QTextBrowser::anchorClicked, this, &CHelpWindow::OnAnchorClicked);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_backButton, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forwardButton, &QWidget::setEnabled);
    // A page shown takes the message of the one before away; what its
    // images or style sheets met comes after it, while it is laid out.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { ShowMessage(QString()); });
    connect(m_browser, &CReferenceBrowser::signalRefused, this, &CHelpWindow::OnRefused, Qt::QueuedConnection);
    // A page is laid out on trial before it is shown; the window answers meanwhile.
    connect(m_browser, &CReferenceBrowser::signalTrying, this,
            [this](const QUrl& page) { ShowMessage(tr("Opening %1\u2026").arg(Shown(page))); });
    // Queued: the browser gives its trial up as the window goes, too; a
    // page tried since has its own line.
    connect(
        m_browser, &CReferenceBrowser::signalTrialCancelled, this,
        [this] {
            if (!m_browser->IsTrying())
                ShowMessage(QString());
        },
        Qt::QueuedConnection);
    connect(m_backButton, &QPushButton::clicked, m_browser, &CReferenceBrowser::Backward);
    connect(m_forwardButton, &QPushButton::clicked, m_browser, &CReferenceBrowser::Forward);
    connect(m_outsideButton, &QPushButton::clicked, this, &CHelpWindow::OnOpenOutside);
    connect(m_viewer, &COutsideViewer::signalFailed, this, &CHelpWindow::ShowMessage);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Capped at nine tenths of each side of the screen's available area: on a 1280x720 screen the
    // window gets 900x648, and with no screen at all it gets the full 900x700.
    const QSize wanted(900, 700);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    resize(screen ? wanted.boundedTo(screen->availableGeometry().size() * 9 / 10) : wanted);
}

void CHelpWindow::ShowPage(const QString& entryPage)
{
    // The reference is set before the page, so the browser judges this page, and the links
    // followed from it, against the reference just given.
    m_browser->SetReference(entryPage);
    const QUrl page = QUrl::fromLocalFile(entryPage);
    // setSource is called only when this page is not already the one shown.
    if (m_browser->source() != page)
        m_browser->setSource(page);
    m_browser->setFocus(Qt::OtherFocusReason);
    // Turned back on, since ShowNoReference may have turned it off.
    m_outsideButton->setEnabled(true);
}

void CHelpWindow::ShowNoReference(const QString& why)
{
    // Nothing to open elsewhere either; the message is read out first.
    m_outsideButton->setEnabled(false);
    ShowMessage(why);
    m_messageLabel->setFocus(Qt::OtherFocusReason);
}

void CHelpWindow::showEvent(QShowEvent* event)
{
    // A viewer installed or removed while the program runs counts.
    m_outsideButton->setVisible(COutsideViewer::IsInstalled());
    QDialog::showEvent(event);
}

void CHelpWindow::OnAnchorClicked(const QUrl& link)
{
    // Resolved against the page shown, so a relative link names a file beside that page or a
    // fragment of it.
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile()) {
        m_browser->setSource(target);   // refused there unless it is the reference's
        return;
    }
    const QString scheme = target.scheme();
    // Only web addresses may leave the reference; any other scheme gets a message and nothing
    // more.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        OpenOutsideLink(target);
    else
        ShowMessage(tr("%1 is not followed: it leads out of the reference.").arg(Shown(target)));
}

void CHelpWindow::OpenOutsideLink(const QUrl& link)
{
    // The full address, not its display form, is what the question shows and what the viewer is
    // given.
    const QString address = link.toString();
    if (!COutsideViewer::IsInstalled()) {
        ShowMessage(tr("%1 leads out of the reference; there is no web browser to open it in.").arg(address));
        return;
    }
    // No is the default button, so pressing Enter alone never opens the link.
    const QMessageBox::StandardButton answer =
        Modal().messageBox(this, QMessageBox::Question, windowTitle(),
                           tr("This link leads out of the reference:\n%1\n\nOpen it in a web browser?").arg(address),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        m_viewer->Start(address);
}

void CHelpWindow::OnOpenOutside()
{
    // The page shown, if it is still the reference's own file.
    const ReferenceFile page = CheckReferenceFile(m_browser->Root(), m_browser->source());
    // A refusal is reported through OnRefused, in the same sentence as the browser's own refusals,
    // and no viewer is started.
    if (page.refusal != ReferenceRefusal::None) {
        OnRefused(m_browser->source(), RefusalText(page.refusal));
        return;
    }
    // The checked path, not the browser's URL, is what the viewer opens.
    m_viewer->Start(page.path);
}

void CHelpWindow::OnRefused(const QUrl& what, const QString& why)
{
    // Reads, for example, "<path> is not shown: <why>.", with the reason coming from the browser
    // or from RefusalText.
    ShowMessage(tr("%1 is not shown: %2.").arg(Shown(what), why));
}

void CHelpWindow::ShowMessage(const QString& text)
{
    // An empty text hides the line, so it takes no room under the browser.
    m_messageLabel->setText(text);
    m_messageLabel->setVisible(!text.isEmpty());
}

} // namespace lulib
