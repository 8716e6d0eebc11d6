/*
 * Appends device-tagged, escaped entries to a log file under one mutex, so that entries from
 * several device threads never mix within a line. Each entry is flushed as soon as it is written.
 * Open may be called again and closes the previous file first.
 */
#include "CSimLogFile.h"

#include <QFile>

namespace lulib::sim {

CSimLogFile::~CSimLogFile()
{
    Close();
}

bool CSimLogFile::Open(const QString& path)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_file)
        std::fclose(m_file);
    // In glibc the "e" mode sets close-on-exec, so child processes do not inherit the log
    // descriptor; "a" keeps earlier runs' entries.
    m_file = std::fopen(QFile::encodeName(path).constData(), "ae");
    return m_file != nullptr;
}

void CSimLogFile::Close()
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void CSimLogFile::Append(const QString& deviceName, const QByteArray& entry)
{
    // The line is built before the lock is taken, which keeps the locked part to the write and
    // flush.
    const QByteArray line = deviceName.toUtf8() + ": " + Escaped(entry) + '\n';
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_file)
        return;
    std::fwrite(line.constData(), 1, size_t(line.size()), m_file);
    std::fflush(m_file);
}

QByteArray CSimLogFile::Escaped(const QByteArray& entry)
{
    QByteArray escaped;
    escaped.reserve(entry.size());
    for (char c : entry) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else if (byte < 0x20 || byte == 0x7f)
            escaped += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            escaped += c;
    }
    return escaped;
}

} // namespace lulib::sim
