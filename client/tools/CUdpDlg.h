#pragma once

#include "ui_ui_CUdpDlg.h"

#include "transport/CUdpSocket.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace lulib {

class CSerialPort;

// The console for talking to controllers by hand, outside the library: a
// typed text goes as one datagram to any address and port, every datagram
// that arrives is listed, and a typed text goes as a request over a serial
// port with its answer shown. A port is held only while one request runs.
class CUdpDlg : public QDialog, public Ui::ui_CUdpDlg
{
    Q_OBJECT

public:
    CUdpDlg(QWidget* parent, const QString& address, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CUdpDlg() override;

    // Tests shorten every wait of a serial request by this factor (1: as a
    // device at 9600 baud needs them).
    void SetTimeScale(double scale) { m_timeScale = scale; }

public slots:
    void OnSend();
    void OnReceived();
    void OnSendToSerial();
    void OnClearWindow();

private:
    // Both send buttons disabled while one serial send runs.
    class CSendButtonsBlocked
    {
    public:
        explicit CSendButtonsBlocked(CUdpDlg& console);
        ~CSendButtonsBlocked();
        CSendButtonsBlocked(const CSendButtonsBlocked&) = delete;
        CSendButtonsBlocked& operator=(const CSendButtonsBlocked&) = delete;

    private:
        CUdpDlg& m_console;
        QPointer<QWidget> m_focus;
    };

    void PopulateSerialPorts();
    // Another pass over the datagrams left waiting, after the events queued now.
    void QueueReceivePass();
    // Bytes that arrive until the line has been quiet for a while, bounded
    // in time and count: a late or slow answer is still read whole.
    QByteArray ReadAnswer(CSerialPort& port) const;
    // A pause that keeps the window painting.
    void Pause(unsigned int milliseconds) const;
    qint64 Scaled(qint64 milliseconds) const { return qint64(milliseconds * m_timeScale); }

    CUdpSocket m_udpSocket;
    bool m_receivePassQueued = false;
    std::vector<std::pair<std::unique_ptr<CSerialPort>, QString>> m_serialPorts;
    double m_timeScale = 1.0;
};

} // namespace lulib
