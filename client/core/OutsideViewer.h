#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

#include <vector>

namespace lulib {

// The desktop's outside viewer (xdg-open, found on PATH), started detached
// in a session of its own with the target as its one argument, never
// through a shell. On a desktop without a web browser it ends at once with
// a failure, so its end is watched for a while and a failure told.
class COutsideViewer : public QObject
{
    Q_OBJECT

public:
    explicit COutsideViewer(QObject* parent);
    // A viewer still watched is reaped once it ends (ChildReaper.h), as is
    // one still running when its watch ends.
    ~COutsideViewer() override;

    static bool IsInstalled();
    // False (and signalFailed) when there is none or it could not be run.
    bool Start(const QString& target);

signals:
    // Why no web browser could be started.
    void signalFailed(const QString& reason);

private:
    void OnPoll();

    struct Started
    {
        pid_t pid;
        QElapsedTimer since;
    };
    // Watched until they end or their watch does; a failure within it is told.
    std::vector<Started> m_started;
    QTimer m_poll;
};

} // namespace lulib
