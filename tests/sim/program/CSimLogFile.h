#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <mutex>

namespace lulib::sim {

// The program's record of what its devices received: one entry a line,
// after the device's name ("ENLUX-1: RA"), appended and flushed at once so
// that a reader sees each entry as soon as the device has it. Written from
// every device thread.
class CSimLogFile
{
public:
    CSimLogFile() = default;
    ~CSimLogFile();

    CSimLogFile(const CSimLogFile&) = delete;
    CSimLogFile& operator=(const CSimLogFile&) = delete;

    // Opens the file for appending; false when it cannot be opened.
    bool Open(const QString& path);
    void Close();

    // Control characters (a datagram's CRs) are written as \r, \n or \xHH,
    // so that an entry stays on its line.
    void Append(const QString& deviceName, const QByteArray& entry);

    static QByteArray Escaped(const QByteArray& entry);

private:
    std::mutex m_lock;
    std::FILE* m_file = nullptr;
};

} // namespace lulib::sim
