#pragma once

#include "CActingAsUser.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace lulib::test {

// A state folder of the test's own, set as XDG_STATE_HOME for its lifetime
// and owned by the user who saves: an in-place save whose file's folder
// cannot take the copy of the old bytes puts it below it, in
// lulib/old-copies. Made in 'parent' (the system's temporary folder when
// empty).
class CCopiesHome
{
public:
    explicit CCopiesHome(const TestUser& owner, const QString& parent = QString());
    ~CCopiesHome();

    CCopiesHome(const CCopiesHome&) = delete;
    CCopiesHome& operator=(const CCopiesHome&) = delete;

    // Why not, when the folder could not be made or given to the user.
    bool IsReady(QString* reason = nullptr) const;
    QString Path() const;
    QString CopiesFolder() const;
    // The paths of the copies in the copies folder.
    QStringList Copies() const;

private:
    QTemporaryDir m_folder;
    bool m_ready = false;
    QString m_reason;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// The paths of the copies an in-place save left in a folder (beside the
// file), by the mark in their names.
QStringList CopiesIn(const QString& folder);

} // namespace lulib::test
