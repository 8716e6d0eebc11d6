#pragma once

#include "CActionFocus.h"
#include "ControllerAddress.h"
#include "DottedQuad.h"
#include "ILuControllerInterface.h"
#include "ILuLibAPIInterface.h"
#include "ui_ui_CSetDeviceIpDlg.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;

namespace lulib {

// A network controller's new address, mask, address mode and name. The
// dialog only collects the texts; the library sends them to the device.
class CSetDeviceIpDlg : public QDialog, public Ui::ui_CSetDeviceIpDlg
{
    Q_OBJECT

public:
    explicit CSetDeviceIpDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void SetAPI(ILuLibAPIValue api);
    void SetController(ILuController controller);
    void ReleaseController(ILuController controller);

public slots:
    void OnClicked(QAbstractButton* button);

protected:
    // The blocking call that gives the controller its new settings: a step
    // of its own, so that a test can look at the dialog while it waits.
    virtual bool SendNewSettings(const std::vector<std::string>& params);

private:
    // A controller found on a serial line keeps its address inputs disabled;
    // they show the address that discovery reported for it.
    void FillFromStatusEntries();
    // False, after a warning that names the wrong field and why, when the
    // inputs cannot be sent as shown.
    bool InputsAccepted(const DottedQuadCheck& address, const DottedQuadCheck& mask);
    // Why an input is refused, naming the field by its caption.
    static QString NotReportedRefusal(const QString& field);
    static QString AddressRefusal(const QString& field, bool editable, const DottedQuadCheck& check);
    QString ConfigurationRefusal() const;
    // What a fixed address and mask leave a controller that cannot hold
    // them; nothing under DHCP or for fields that cannot be edited.
    ControllerAddressFault FixedAddressFault(uint32_t address, uint32_t mask) const;
    static bool IsMaskFault(ControllerAddressFault fault);
    // Why, naming the field at fault: the address or the mask.
    static QString HoldRefusal(ControllerAddressFault fault, uint32_t address, uint32_t mask);
    // SendNewSettings with the controls disabled, the wait cursor and a line
    // that says what happens, all painted before the call; each control
    // back as it was after it, and the focus where it was.
    bool SendShowingTheWait(const std::vector<std::string>& params);
    // The device did not take the change.
    void ShowFailure();

    ILuLibAPIValue m_api;
    ILuController m_controller;
    CActionFocus m_actionFocus{this};
};

} // namespace lulib
