#pragma once

#include "ILuControllerInterface.h"
#include "ui_ui_CFirmwareUpdateDlg.h"

#include "FirmwareFile.h"
#include "IFirmwareStatus.h"
#include "transport/CSerialPort.h"
#include "transport/CUdpSocket.h"

#include <QDialog>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <memory>

class QCloseEvent;
class QKeyEvent;

namespace lulib {

class CLuLibClient;

namespace firmware {
class IBootloaderLink;
class CSerialBootloaderLink;
}

// Replaces the firmware of the controller selected in the main window with
// a checked *.fw_update file. The upload runs as a chain of steps, each
// started by the signal of the one before, synchronously in the GUI thread;
// the status box tells the progress. While it runs the dialog takes no user
// input and cannot be closed: a half-programmed device must not be left.
class CFirmwareUpdateDlg : public QDialog, public Ui::ui_CFirmwareUpdateDlg, private firmware::IFirmwareStatus
{
    Q_OBJECT

public:
    explicit CFirmwareUpdateDlg(CLuLibClient* mainWindow, Qt::WindowFlags flags = Qt::WindowFlags());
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
    // The messages of a step's end; a failed step ends the chain.
    bool EndStep(bool succeeded, const QString& failure, const QStringList& progress);
    // Refuses the upload with a critical message box; nothing is sent.
    void RefuseUpdate(const QString& text);
    void OpenSerialPort(const SerialPortSettings& settings);
    void CloseSerialPort();
    void Pause(int milliseconds) const;
    int Scaled(int milliseconds) const;

    QString m_lastDirectory;
    CUdpSocket m_udpSocket;
    QString m_fileName;
    bool m_fileValid = false;
    ILuController m_controller;
    CLuLibClient* m_mainWindow = nullptr;
    QString m_ipAddress;
    QString m_ipMask;
    QString m_ipMode;
    QString m_serialNumber;
    QHostAddress m_hostAddress;
    firmware::FirmwareImage m_image;   // the file of the last passed check
    bool m_serialPath = false;
    QString m_comPortName;
    std::unique_ptr<CSerialPort> m_serialPort;
    SerialPortSettings m_appPortSettings {};
    SerialPortSettings m_bootloaderPortSettings {};
    // The exchanges of the running upload (frames, records, their numbers).
    std::unique_ptr<firmware::IBootloaderLink> m_link;
    firmware::CSerialBootloaderLink* m_serialLink = nullptr;   // m_link on the serial path
    bool m_busy = false;
    double m_timeScale = 1.0;
};

} // namespace lulib
