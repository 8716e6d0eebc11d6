#pragma once

// The processes this test program started and has not reaped yet, running
// or ended. An outside viewer the window starts stays one of them until the
// window has seen its end (or, when the window went first or its watch
// ended, until the program reaped it): none left of those started since a
// moment means every viewer started since then has ended and been reaped.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>

#include <unistd.h>

namespace lulib::test {

// With 'state' ("Z": ended and not reaped), only the children in it.
inline QSet<qint64> ChildProcesses(const QByteArray& state = QByteArray())
{
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    QSet<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isProcess || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const int nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (nameEnd >= 0 && fields.size() > 1 && fields.at(1) == self && (state.isEmpty() || fields.at(0) == state))
            children.insert(pid);
    }
    return children;
}

// True when every child started since 'before' was taken has been reaped.
inline bool ChildProcessesEndedSince(const QSet<qint64>& before)
{
    return ChildProcesses().subtract(before).isEmpty();
}

} // namespace lulib::test
