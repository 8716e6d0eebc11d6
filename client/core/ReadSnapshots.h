#pragma once

#include "ILuControllerInterface.h"

#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace lulib {

// The parameters of each controller as its last completed read left them,
// kept in the library's own parameter file format. A send that does not
// complete puts them back, so the panels show what is known to be on the
// device, never the values that did not reach it.
class CReadSnapshots
{
public:
    // After a completed read of all parameters.
    void Keep(const ILuController& controller);
    // False when no read of the controller completed since the last Clear.
    bool Restore(const ILuController& controller);
    // The controllers of an earlier search are gone.
    void Clear();

private:
    QString PathOf(const ILuController& controller);

    QTemporaryDir m_dir;
    std::vector<std::pair<ILuController, QString>> m_paths;
};

} // namespace lulib
