#pragma once

#include "IUpdateSequenceHost.h"

#include <QString>

class QWidget;

namespace lulib {

// What the firmware updater dialog needs of the main window: the sequence's
// calls, the file name used last (shown again by the next dialog), the
// window it opens over, and the end of a run (a close of the window asked
// for during the run is carried out then).
class IFirmwareUpdateDlgHost : public firmware::IUpdateSequenceHost
{
public:
    virtual QString LastFirmwareFile() const = 0;
    virtual void SetLastFirmwareFile(const QString& fileName) = 0;
    virtual QWidget* UpdaterParent() = 0;
    // Called when a run has ended, failed or not.
    virtual void OnFirmwareRunEnded() = 0;
};

} // namespace lulib
