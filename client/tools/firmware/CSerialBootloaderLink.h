#pragma once

#include "IBootloaderLink.h"

#include <QString>

namespace lulib {
class IConnection;
}

namespace lulib::firmware {

// A serial controller's update over its port: the application commands at
// 9600 bit/s, the bootloader records at 115200 bit/s. The caller opens the
// port at the speed of the step and hands it over with SetConnection; the
// link never owns it.
class CSerialBootloaderLink : public IBootloaderLink
{
public:
    explicit CSerialBootloaderLink(const QString& serialNumber);

    void SetConnection(IConnection* connection) { m_connection = connection; }

    bool SendApplicationCommand(ApplicationCommand command, int tries) override;
    bool ConnectBootloader() override;
    // Needs an erase record (7 or 9) acknowledged and then the final connect.
    bool EraseProgramMemory() override;
    bool ProgramMemory(const QByteArray& chunk1) override;
    bool ResetBootloader() override;

private:
    // One record with its tries: each try purges the input, sends the record
    // with the next number and collects a fresh answer with its own polls.
    bool SendSerialBootloaderRecord(quint8 command, const QByteArray& data, int tries, int waitMs, int timeoutMs);
    QByteArray CollectAnswer(int waitMs, int polls);

    const QString m_serialNumber;
    IConnection* m_connection = nullptr;
    quint32 m_recordNumber = 0;
};

} // namespace lulib::firmware
