#pragma once

#include "ILuControllerInterface.h"
#include "SnapshotFolder.h"

#include <QString>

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
    // False when none is kept for the controller: no read of it completed,
    // or its snapshot could not be written.
    bool Restore(const ILuController& controller);
    // A search has listed these: the others are gone, and their reads with
    // them. A controller that stays listed keeps its handle and its read.
    void KeepOnly(const std::vector<ILuController>& listed);

private:
    struct Snapshot
    {
        ILuController controller;
        QString path;
        bool kept = false;
    };

    Snapshot* SnapshotOf(const ILuController& controller);

    CSnapshotFolder m_folder;
    std::vector<Snapshot> m_snapshots;
    // File names are never reused: a kept controller's file keeps its name.
    int m_nextFile = 0;
};

} // namespace lulib
