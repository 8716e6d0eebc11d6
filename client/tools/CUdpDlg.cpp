/*
 * The console for talking to controllers by hand. OnSend sends the typed text as one Latin-1
 * datagram from a socket the constructor binds to any IPv4 address and a port the system picks.
 * OnReceived drains arriving datagrams in bounded passes and queues each next pass, so painting
 * and clicks get a turn during a flood. OnSendToSerial opens the chosen port, writes the text
 * framed as "&...\r" up to three times, reads the answer and closes the port again. Every serial
 * wait goes through Scaled, so SetTimeScale shortens all of them.
 */
#include "CUdpDlg.h"

#include "ConsoleText.h"
#include "ConsoleTextBox.h"
#include "DottedQuad.h"

#include "platform/SerialPortEnumeration.h"
#include "platform/Sleep.h"
#include "transport/CSerialPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>

namespace lulib {

namespace {

// 9600 baud 8N1 without flow control, write time-out 100 ms.
const SerialPortSettings kConsoleLine = {12, 3, 0, 0, 0, 0, 100};
constexpr double kPortTimeout = 0.5;
// A serial request is written at most this many times; the loop stops at the first answer that is
// not empty.
constexpr int kSerialTries = 3;
constexpr unsigned int kWritePauseMs = 100;
// After a write and its pause, the longest wait for a first byte, passed to WaitForReadyRead in
// seconds.
constexpr qint64 kAnswerWaitMs = 1000;
// ReadAnswer ends after this long without a new byte, after kAnswerTimeMs in all, or once
// kAnswerBytes have arrived, whichever comes first.
constexpr qint64 kQuietMs = 100;
constexpr qint64 kAnswerTimeMs = 1000;
constexpr qint64 kAnswerBytes = 256;
// The largest buffer for one datagram: a pending size is clamped to 0..65536 before the read.
constexpr qint64 kMaxDatagram = 65536;
// Under a flood the console still returns to the event loop after this
// many datagrams, or once it took this many characters (laying them out is
// what costs), so it paints, clears and closes; the rest wait their turn.
constexpr int kDatagramsPerPass = 50;
constexpr qsizetype kCharactersPerPass = 16384;

} // namespace

// The focus is noted before the buttons are disabled, since disabling moves it away, and only if
// it is on one of the two send buttons.
CUdpDlg::CSendButtonsBlocked::CSendButtonsBlocked(CUdpDlg& console)
    : m_console(console)
{
    QWidget* focus = console.focusWidget();
    if (focus == console.m_sendButton || focus == console.m_sendtoSerial)
        m_focus = focus;
    m_console.m_sendButton->setEnabled(false);
    m_console.m_sendtoSerial->setEnabled(false);
}

CUdpDlg::CSendButtonsBlocked::~CSendButtonsBlocked()
{
    m_console.m_sendButton->setEnabled(true);
    m_console.m_sendtoSerial->setEnabled(true);
    // A disabled button hands its focus on; a keyboard user gets it back.
    if (m_focus)
        m_focus->setFocus(Qt::OtherFocusReason);
}

CUdpDlg::CUdpDlg(QWidget* parent, const QString& address, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
    // Screen readers name each field by the caption beside it.
    label_2->setBuddy(m_address);
    label->setBuddy(m_port);
    label_5->setBuddy(m_portList);
    label_3->setBuddy(m_message);
    label_4->setBuddy(m_received);
    connect(m_sendButton, &QPushButton::clicked, this, &CUdpDlg::OnSend);
    connect(m_sendtoSerial, &QPushButton::clicked, this, &CUdpDlg::OnSendToSerial);
    connect(m_clearRecievedWindow, &QPushButton::clicked, this, &CUdpDlg::OnClearWindow);
    connect(&m_udpSocket, &QUdpSocket::readyRead, this, &CUdpDlg::OnReceived);
    m_address->setText(address);
    m_port->setText(QStringLiteral("30311"));
    // Undo is switched off before any text arrives, including the socket error below.
    KeepNewestText(m_received);
    // Without its socket the console neither sends nor receives: it says so.
    if (!m_udpSocket.bind(QHostAddress::AnyIPv4, 0))
        AppendPlainParagraph(m_received, tr("Could not open the UDP socket (%1): no datagram can be sent or received.")
                                             .arg(m_udpSocket.errorString()));
    PopulateSerialPorts();
}

CUdpDlg::~CUdpDlg()
{
    disconnect(&m_udpSocket, nullptr, this, nullptr);
    m_serialPorts.clear();
}

void CUdpDlg::PopulateSerialPorts()
{
    for (const QString& name : EnumerateSerialPorts()) {
        m_portList->addItem(name);
        m_serialPorts.emplace_back(std::make_unique<CSerialPort>(name, kConsoleLine), name);
    }
}

void CUdpDlg::OnSend()
{
    const std::optional<uint32_t> address = ParseDottedQuad(m_address->text());
    bool portOk = false;
    const uint port = m_port->text().toUInt(&portOk);
    if (!address || !portOk || port > 0xFFFFu)
        return;
    const QByteArray message = m_message->toPlainText().toLatin1();
    // The socket's own send: a broadcast leaves once, not through every
    // broadcast socket as well.
    m_udpSocket.QUdpSocket::writeDatagram(message.constData(), message.size(), QHostAddress(*address),
                                          quint16(port));
}

void CUdpDlg::OnReceived()
{
    // Cleared first, so a pass that stops early can queue the next one.
    m_receivePassQueued = false;
    QStringList paragraphs;
    qsizetype characters = 0;
    for (int taken = 0; m_udpSocket.hasPendingDatagrams(); ++taken) {
        // Checked before each read: after 50 datagrams, or once the texts hold 16384 characters,
        // the rest stay in the socket and a queued call takes them up.
        if (taken == kDatagramsPerPass || characters >= kCharactersPerPass) {
            QueueReceivePass();
            break;
        }
        const qint64 size = m_udpSocket.pendingDatagramSize();
        QByteArray datagram(qBound<qint64>(0, size, kMaxDatagram), '\0');
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 read = m_udpSocket.readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (read < 0)
            break;
        datagram.truncate(read);
        // Each datagram gives two paragraphs, its sender and its text; all of a pass are appended
        // in one call below.
        paragraphs << DatagramSenderText(sender, senderPort) << DeviceText(datagram);
        characters += paragraphs.at(paragraphs.size() - 2).size() + paragraphs.last().size();
    }
    AppendNewestParagraphs(m_received, paragraphs);
}

void CUdpDlg::QueueReceivePass()
{
    if (m_receivePassQueued)
        return;
    m_receivePassQueued = true;
    // Queued rather than called, so the event loop paints and handles input between passes.
    QMetaObject::invokeMethod(this, &CUdpDlg::OnReceived, Qt::QueuedConnection);
}

void CUdpDlg::OnSendToSerial()
{
    CSerialPort* port = nullptr;
    QString portName;
    for (const auto& entry : m_serialPorts) {
        // The port is found by the combo box's current text; with no match, as when there are no
        // ports at all, the send does nothing.
        if (entry.second == m_portList->currentText()) {
            port = entry.first.get();
            portName = entry.second;
            break;
        }
    }
    if (!port)
        return;
    // The pauses below keep the window painting; a click meanwhile must not
    // start a second send on the same port.
    const CSendButtonsBlocked blocked(*this);
    // A port that does not open ends the send silently; the blocker's destructor still re-enables
    // the buttons.
    if (!port->Open(kPortTimeout))
        return;

    const QByteArray request = '&' + m_message->toPlainText().toLatin1() + '\r';
    QByteArray answer;
    for (int attempt = 0; attempt < kSerialTries && answer.isEmpty(); ++attempt) {
        port->Write(request);
        Pause(kWritePauseMs);
        // A byte already waiting skips the wait; otherwise it lasts the scaled kAnswerWaitMs, e.g.
        // 1000 ms at scale 1, passed as 1.0 seconds.
        if (port->BytesAvailable() > 0 || port->WaitForReadyRead(Scaled(kAnswerWaitMs) / 1000.0))
            answer = ReadAnswer(*port);
    }
    if (!answer.isEmpty()) {
        AppendNewestParagraphs(m_received, {SerialAnswerText(portName, answer)});
        m_received->verticalScrollBar()->setValue(m_received->verticalScrollBar()->maximum());
        // After an answer, "-\r" follows, and whatever arrives after the pause is read and
        // dropped, so it cannot open the next answer.
        port->Write(QByteArray("-\r"));
        Pause(kWritePauseMs);
        port->ReadAll();
    } else {
        AppendNewestParagraphs(m_received, {QStringLiteral("Send failed.")});
    }
    port->Close(kPortTimeout);
}

QByteArray CUdpDlg::ReadAnswer(CSerialPort& port) const
{
    QByteArray answer;
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    // Polls every 5 ms; each chunk restarts the quiet timer, and Read asks only for the room left
    // below 256 bytes.
    while (answer.size() < kAnswerBytes && total.elapsed() < Scaled(kAnswerTimeMs)
           && quiet.elapsed() < Scaled(kQuietMs)) {
        if (port.BytesAvailable() > 0) {
            answer += port.Read(kAnswerBytes - answer.size());
            quiet.restart();
        } else {
            Sleep(5);
        }
    }
    return answer;
}

void CUdpDlg::Pause(unsigned int milliseconds) const
{
    // The whole scaled time is slept first; pending events, clicks included, are handled only
    // afterwards.
    Sleep(unsigned(Scaled(milliseconds)));
    QCoreApplication::processEvents();
}

void CUdpDlg::OnClearWindow()
{
    m_received->clear();
}

} // namespace lulib
