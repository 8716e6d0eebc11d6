#pragma once

#include "ILuControllerInterface.h"

#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace lulib {

// The parameters of each controller as its last completed read left them,
// kept in the library's own parameter file format. A send that does not
// complete puts them back, so the panels show what is known to be on the
// device, never the values that did not reach it.
class CReadSnapshots
{
public:
    // After a completed read of all parameters. False when the snapshot
    // could not be written whole; an older one is then not kept either.
    bool Keep(const ILuController& controller);
    // False when no read of the controller completed since the last Clear.
    bool Restore(const ILuController& controller);
    // The controllers of an earlier search are gone.
    void Clear();

private:
    struct Snapshot
    {
        ILuController controller;
        QString path;
        bool kept = false;
    };

    Snapshot* SnapshotOf(const ILuController& controller);

    QTemporaryDir m_dir;
    std::vector<Snapshot> m_snapshots;
};

} // namespace lulib
