#pragma once

#include "ILuControllerInterface.h"
#include "ui_ui_CFirmwareUpdateDlg.h"

#include "CFirmwareUpdateSequence.h"
#include "FirmwareFile.h"
#include "IFirmwareStatus.h"
#include "transport/CUdpSocket.h"

#include <QDialog>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <memory>

class QCloseEvent;
class QKeyEvent;

namespace lulib {

class CUpdatedLibraryController;
class IFirmwareUpdateDlgHost;

// Replaces the firmware of the controller selected in the main window with
// a checked *.fw_update file. The upload is a firmware::CFirmwareUpdateSequence
// run as a chain of steps, each slot started by the signal of the one
// before, synchronously in the GUI thread; the status box tells the progress. While it runs the dialog takes no user
// input and cannot be closed: a half-programmed device must not be left.
class CFirmwareUpdateDlg : public QDialog, public Ui::ui_CFirmwareUpdateDlg, private firmware::IFirmwareStatus
{
    Q_OBJECT

public:
    // The host is the main window, which the dialog opens over; it may be null.
    explicit CFirmwareUpdateDlg(IFirmwareUpdateDlgHost* mainWindow, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CFirmwareUpdateDlg() override;

    // Fixes the path: a controller on a serial port (type 1) is updated over
    // that port, every other over UDP.
    void SetController(ILuController controller);

    bool IsBusy() const { return m_busy; }
    // Tests shorten every wait of the chain by this factor (1: as the device needs them).
    void SetTimeScale(double scale) { m_timeScale = scale; }

signals:
    void signalResetApp();
    void signalConnectBootloader();
    void signalEraseProgramMemory();
    void signalProgramMemory();
    void signalResetBootloader();
    void signalProgramEEPROM();
    void signalProgrammingFinished(bool isSuccessfull);

public slots:
    void OnFileNameBrowse();
    void OnCheckFirmwareFile();
    void OnUpdateFirmware();
    void OnResetApp();
    void OnConnectBootloader();
    void OnEraseProgramMemory();
    void OnProgramMemory();
    void OnResetBootloader();
    void OnProgramEEPROM();
    void OnProgrammingFinished(bool isSuccessfull);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // firmware::IFirmwareStatus: plain text, one paragraph each.
    void AppendStatus(const QString& text) override;
    // Repaints; user input waits until the chain has ended.
    void ProcessEvents() override;

    // A new file name or a new check: nothing of an earlier check may be flashed.
    void InvalidateCheck();
    void SetBusy(bool busy);
    // Emits the signal of the sequence's next step.
    void Advance(firmware::UpdateStep next);
    // Refuses the upload with a critical message box; nothing is sent.
    void RefuseUpdate(const QString& text);
    void SetLastFirmwareFile();

    QString m_lastDirectory;
    CUdpSocket m_udpSocket;
    QString m_fileName;
    bool m_fileValid = false;
    ILuController m_controller;
    IFirmwareUpdateDlgHost* m_mainWindow = nullptr;
    QString m_ipAddress;
    QString m_ipMask;
    QString m_ipMode;
    QString m_serialNumber;
    QHostAddress m_hostAddress;
    firmware::FirmwareImage m_image;   // the file of the last passed check
    bool m_serialPath = false;
    QString m_comPortName;
    // The running upload and the controller it disconnects and reconnects.
    std::unique_ptr<CUpdatedLibraryController> m_updatedController;
    std::unique_ptr<firmware::CFirmwareUpdateSequence> m_sequence;
    bool m_busy = false;
    double m_timeScale = 1.0;
};

} // namespace lulib
