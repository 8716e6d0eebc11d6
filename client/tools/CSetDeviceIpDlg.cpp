/*
 * Edits a controller's address, subnet mask, IP configuration and name, checks them, asks for
 * confirmation and sends them in one blocking call. A serial controller's address fields are
 * read-only and come from its status entries; a network controller's fields come from its
 * connection parameters. The first fault found is reported, and focus moves to its field when that
 * field is editable. During the send every input is disabled and each control's previous state is
 * restored afterwards.
 */
#include "CSetDeviceIpDlg.h"

#include "ControllerAddress.h"
#include "DottedQuad.h"
#include "ModalSeam.h"
#include "WindowsOnScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QList>

#include <string>
#include <vector>

namespace lulib {

CSetDeviceIpDlg::CSetDeviceIpDlg(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
    m_statusLabel->hide();
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CSetDeviceIpDlg::OnClicked);
}

void CSetDeviceIpDlg::SetAPI(ILuLibAPIValue api)
{
    m_api = api;
}

void CSetDeviceIpDlg::SetController(ILuController controller)
{
    m_controller = controller;
    // A serial controller reports its network settings only as status entries, and they cannot be
    // edited here.
    if (controller.GetConnectionType() == LULIB_CONNECTION_TYPE_SERIAL) {
        m_ipAddress->setEnabled(false);
        m_subnetMask->setEnabled(false);
        m_DHCPRadio->setEnabled(false);
        m_persRadio->setEnabled(false);
        FillFromStatusEntries();
    } else {
        m_ipAddress->setText(QString::fromStdString(controller.GetConnectionParam(0)));
        m_subnetMask->setText(QString::fromStdString(controller.GetConnectionParam(1)));
        const std::string mode = controller.GetConnectionParam(2);
        // Any other mode string leaves both radio buttons unchecked, and ConfigurationRefusal
        // refuses the send later.
        if (mode == "DHCP")
            m_DHCPRadio->setChecked(true);
        else if (mode == "PERSISTENT")
            m_persRadio->setChecked(true);
    }
    m_userName->setText(QString::fromStdString(controller.GetUserDefinedName()));
}

void CSetDeviceIpDlg::FillFromStatusEntries()
{
    for (int i = 0; i < m_controller.GetStatusInfoCount(); ++i) {
        const std::string name = m_controller.GetStatusInfoName(i);
        const QString value = QString::fromStdString(m_controller.GetStatusInfoValue(i));
        if (name == "IP Address")
            m_ipAddress->setText(value);
        else if (name == "IP Mask")
            m_subnetMask->setText(value);
        else if (name == "DHCP")
            (value == QLatin1String("Yes") ? m_DHCPRadio : m_persRadio)->setChecked(true);
    }
}

void CSetDeviceIpDlg::ReleaseController(ILuController /*controller*/)
{
    // The argument is ignored: whatever controller is held is dropped.
    m_controller = ILuController();
}

void CSetDeviceIpDlg::OnClicked(QAbstractButton* button)
{
    if (m_buttonBox->buttonRole(button) != QDialogButtonBox::AcceptRole) {
        reject();
        return;
    }
    const DottedQuadCheck address = CheckDottedQuad(m_ipAddress->text());
    const DottedQuadCheck mask = CheckDottedQuad(m_subnetMask->text());
    // Validation runs before the question, so the user is never asked to confirm settings that
    // would be refused.
    if (!InputsAccepted(address, mask))
        return;
    const QMessageBox::StandardButton answer = Modal().messageBox(
        this, QMessageBox::Question, tr("LuLibClient"),
        tr("Do you realy want to set new address to controller?\nAfter setting new address please be patient and "
           "wait (up to 60 second).\n"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;

    // Sent in this order: address, mask, mode, then name. The address and mask are rebuilt from
    // their parsed numbers, so the text sent is the normalised form.
    const std::vector<std::string> params = {
        FormatDottedQuad(address.address).toStdString(),
        FormatDottedQuad(mask.address).toStdString(),
        m_DHCPRadio->isChecked() ? "DHCP" : "PERSISTENT",
        m_userName->text().toStdString(),
    };
    if (SendShowingTheWait(params))
        accept();
    else
        ShowFailure();
}

bool CSetDeviceIpDlg::SendShowingTheWait(const std::vector<std::string>& params)
{
    // The call blocks this thread for as long as the controller takes (10 s,
    // 30 s when it never confirms), so the dialog shows why before it:
    // nothing to press, the wait cursor and a line that says what happens.
    m_actionFocus.Started();
    const QList<QWidget*> controls = {groupBox, m_ipAddress, m_subnetMask, m_userName, m_buttonBox};
    // The previous states are kept so that a serial controller's disabled fields stay disabled
    // after the call.
    QList<bool> wasEnabled;
    for (QWidget* control : controls) {
        wasEnabled << control->isEnabled();
        control->setEnabled(false);
    }
    m_actionFocus.ControlsUpdated();
    m_statusLabel->setText(tr("The controller is being given its new settings. Please wait."));
    m_statusLabel->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Painted at once, as the search paints before its wait; the status
    // line is laid out first. The closed question is wider than the dialog
    // and lay over the window beneath too: every window is put on the
    // screen anew.
    layout()->activate();
    repaint();
    PutWindowsOnScreen();

    // Blocks until the controller answers. The controls and cursor are restored afterwards
    // whatever the result.
    const bool changed = SendNewSettings(params);

    QApplication::restoreOverrideCursor();
    m_statusLabel->hide();
    m_statusLabel->clear();
    for (int i = 0; i < controls.size(); ++i)
        controls[i]->setEnabled(wasEnabled[i]);
    m_actionFocus.Ended();
    return changed;
}

bool CSetDeviceIpDlg::SendNewSettings(const std::vector<std::string>& params)
{
    return m_controller.ChangeConnectionParams(params);
}

bool CSetDeviceIpDlg::InputsAccepted(const DottedQuadCheck& address, const DottedQuadCheck& mask)
{
    // Only what the user sees is sent: a blank or out-of-range group, or a
    // controller whose address is not known, is refused before any question.
    QString refusal;
    QWidget* wrongField = nullptr;
    // Checks run in this order: address, mask, configuration, then whether the fixed address can
    // be held. The first fault decides the message and the field.
    if (address.fault != DottedQuadCheck::Fault::None) {
        refusal = AddressRefusal(tr("Ip Address"), m_ipAddress->isEnabled(), address);
        wrongField = m_ipAddress;
    } else if (mask.fault != DottedQuadCheck::Fault::None) {
        refusal = AddressRefusal(tr("Subnet Mask"), m_subnetMask->isEnabled(), mask);
        wrongField = m_subnetMask;
    } else if (!m_DHCPRadio->isChecked() && !m_persRadio->isChecked()) {
        refusal = ConfigurationRefusal();
        wrongField = m_DHCPRadio;
    } else if (const ControllerAddressFault fault = FixedAddressFault(address.address, mask.address);
               fault != ControllerAddressFault::None) {
        refusal = HoldRefusal(fault, address.address, mask.address);
        wrongField = IsMaskFault(fault) ? m_subnetMask : m_ipAddress;
    } else {
        return true;
    }
    Modal().messageBox(this, QMessageBox::Warning, tr("LuLibClient"), refusal, QMessageBox::Ok, QMessageBox::Ok);
    // A read-only field from a serial controller does not get the focus.
    if (wrongField->isEnabled())
        wrongField->setFocus(Qt::OtherFocusReason);
    return false;
}

QString CSetDeviceIpDlg::NotReportedRefusal(const QString& field)
{
    return tr("%1: the controller has not reported it, and the new name cannot be sent without it.").arg(field);
}

QString CSetDeviceIpDlg::AddressRefusal(const QString& field, bool editable, const DottedQuadCheck& check)
{
    // A field the user cannot edit is blank only because the controller never reported it, so
    // group rules would not help.
    if (!editable)
        return NotReportedRefusal(field);
    const QString rule = tr("Each of its four groups needs a number from 0 to 255.");
    switch (check.fault) {
    case DottedQuadCheck::Fault::BlankGroup:
        // For example, "192..1.1" reports group 2 as blank. The group number is whatever the check
        // reports.
        return tr("%1: group %2 is blank.").arg(field).arg(check.group) + QLatin1Char('\n') + rule;
    case DottedQuadCheck::Fault::AboveRange:
        return tr("%1: group %2 is %3, above 255.").arg(field).arg(check.group).arg(check.groupText) +
               QLatin1Char('\n') + rule;
    default:
        return tr("%1 is not an address.").arg(field) + QLatin1Char('\n') + rule;
    }
}

ControllerAddressFault CSetDeviceIpDlg::FixedAddressFault(uint32_t address, uint32_t mask) const
{
    // Under DHCP the controller takes neither; a serial controller's
    // fields, which cannot be edited, give back what it reported.
    if (!m_persRadio->isChecked() || !m_ipAddress->isEnabled())
        return ControllerAddressFault::None;
    return CheckControllerAddress(address, mask);
}

bool CSetDeviceIpDlg::IsMaskFault(ControllerAddressFault fault)
{
    // These three faults concern the mask, so the mask field gets the focus and the mask is
    // quoted. Every other fault concerns the address.
    return fault == ControllerAddressFault::MaskNotContiguous || fault == ControllerAddressFault::MaskWithoutNetwork
           || fault == ControllerAddressFault::MaskWithoutHosts;
}

QString CSetDeviceIpDlg::HoldRefusal(ControllerAddressFault fault, uint32_t address, uint32_t mask)
{
    // %1 names the field, %2 is what it holds, %3 the mask.
    struct Reason
    {
        ControllerAddressFault fault;
        const char* text;
    };
    static const Reason reasons[] = {
        {ControllerAddressFault::Unspecified, QT_TR_NOOP("%1: %2 is no address.")},
        {ControllerAddressFault::LimitedBroadcast, QT_TR_NOOP("%1: %2 is the broadcast address of every network.")},
        {ControllerAddressFault::Loopback, QT_TR_NOOP("%1: %2 is a loopback address.")},
        {ControllerAddressFault::Multicast, QT_TR_NOOP("%1: %2 is a multicast address.")},
        {ControllerAddressFault::NetworkAddress,
         QT_TR_NOOP("%1: %2 is the address of its network itself (Subnet Mask %3).")},
        {ControllerAddressFault::BroadcastAddress,
         QT_TR_NOOP("%1: %2 is the broadcast address of its network (Subnet Mask %3).")},
        {ControllerAddressFault::MaskNotContiguous,
         QT_TR_NOOP("%1: %2 is no mask: its ones do not all come before its zeros.")},
        {ControllerAddressFault::MaskWithoutNetwork, QT_TR_NOOP("%1: %2 leaves no network part.")},
        {ControllerAddressFault::MaskWithoutHosts,
         QT_TR_NOOP("%1: %2 leaves no address for a controller beside its network's own and broadcast addresses.")},
    };
    QString reason;
    // The table is searched for the fault. Each fault listed appears once.
    for (const Reason& entry : reasons) {
        if (entry.fault == fault)
            reason = tr(entry.text);
    }
    const bool maskFault = IsMaskFault(fault);
    reason = reason.arg(maskFault ? tr("Subnet Mask") : tr("Ip Address"), FormatDottedQuad(maskFault ? mask : address));
    // Only the network-address and broadcast-address texts still contain %3 after the first arg,
    // and it is filled with the mask.
    if (reason.contains(QLatin1String("%3")))
        reason = reason.arg(FormatDottedQuad(mask));
    const QString rule = maskFault ? tr("A subnet mask is ones, then zeros: from 128.0.0.0 to 255.255.255.252.")
                                   : tr("A controller needs an address of its own on its network.");
    return reason + QLatin1Char('\n') + rule;
}

QString CSetDeviceIpDlg::ConfigurationRefusal() const
{
    const QString field = tr("Ip Configuration");
    // Disabled radio buttons mean a serial controller that did not report its DHCP entry.
    if (!m_DHCPRadio->isEnabled())
        return NotReportedRefusal(field);
    return tr("%1: neither \"DHCP\" nor \"Permanent Ip Address\" is checked.\nCheck one of them.").arg(field);
}

void CSetDeviceIpDlg::ShowFailure()
{
    // Shown when the controller did not confirm the change. The dialog stays open with the entered
    // values.
    Modal().messageBox(this, QMessageBox::Information, tr("LuLibClient"), tr("Can not set new address to controller!"),
                       QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace lulib
