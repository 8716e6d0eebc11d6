#pragma once

#include "IUpdateSequenceHost.h"

#include <QString>

class QWidget;

namespace lulib {

// What the firmware updater dialog needs of the main window: the sequence's
// calls, the file name used last (shown again by the next dialog) and the
// window it opens over.
class IFirmwareUpdateDlgHost : public firmware::IUpdateSequenceHost
{
public:
    virtual QString LastFirmwareFile() const = 0;
    virtual void SetLastFirmwareFile(const QString& fileName) = 0;
    virtual QWidget* UpdaterParent() = 0;
};

} // namespace lulib
