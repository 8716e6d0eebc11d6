#pragma once

#include "DottedQuad.h"
#include "ILuControllerInterface.h"
#include "ILuLibAPIInterface.h"
#include "ui_ui_CSetDeviceIpDlg.h"

#include <QDialog>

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
    // The device did not take the change.
    void ShowFailure();

    ILuLibAPIValue m_api;
    ILuController m_controller;
};

} // namespace lulib
