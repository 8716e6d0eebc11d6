/*
 * Makes a private state folder from a template in the given parent, hands it to the owner with
 * mode 0700 and points XDG_STATE_HOME at it, so that a save run as that user puts its copies
 * there. The variable's earlier value is read before anything can fail. The destructor puts that
 * value back, or unsets the variable when there was none, however far the constructor got, and the
 * QTemporaryDir member removes the folder after that. Copies and CopiesIn list entries through one
 * helper: the first lists everything in the copies folder, the second only the names that carry
 * the copies' mark.
 */
#include "CCopiesHome.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib::test {

namespace {

const char kStateVariable[] = "XDG_STATE_HOME";

QString TemplateIn(const QString& parent)
{
    return QDir(parent.isEmpty() ? QDir::tempPath() : parent).filePath(QStringLiteral("state-XXXXXX"));
}

// The paths of what 'folder' holds, hidden names too; only the names that
// match 'nameFilters' where it has any.
QStringList PathsIn(const QString& folder, const QStringList& nameFilters = {})
{
    const QDir dir(folder);
    QStringList paths;
    // Hidden brings in names that start with a dot and System brings in sockets and dangling
    // links, so nothing left behind is missed.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& name : dir.entryList(nameFilters, everything))
        paths.append(dir.filePath(name));
    return paths;
}

} // namespace

CCopiesHome::CCopiesHome(const TestUser& owner, const QString& parent)
    : m_folder(TemplateIn(parent))
{
    // Set-but-empty is told apart from unset, so the destructor can restore whichever of the two
    // it found.
    m_hadPrevious = qEnvironmentVariableIsSet(kStateVariable);
    m_previous = qgetenv(kStateVariable);
    if (!m_folder.isValid()) {
        m_reason = QStringLiteral("no state folder: %1").arg(m_folder.errorString());
        return;
    }
    const QByteArray path = QFile::encodeName(m_folder.path());
    if (::chown(path.constData(), owner.uid, owner.gid) != 0 || ::chmod(path.constData(), 0700) != 0) {
        m_reason = QStringLiteral("giving the state folder to the user: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    qputenv(kStateVariable, path);
    m_ready = true;
}

CCopiesHome::~CCopiesHome()
{
    if (m_hadPrevious)
        qputenv(kStateVariable, m_previous);
    else
        qunsetenv(kStateVariable);
}

bool CCopiesHome::IsReady(QString* reason) const
{
    if (!m_ready && reason)
        *reason = m_reason;
    return m_ready;
}

QString CCopiesHome::Path() const
{
    return m_folder.path();
}

QString CCopiesHome::CopiesFolder() const
{
    return m_folder.filePath(QStringLiteral("lulib/old-copies"));
}

QStringList CCopiesHome::Copies() const
{
    return PathsIn(CopiesFolder());
}

QStringList CopiesIn(const QString& folder)
{
    return PathsIn(folder, {QStringLiteral("*.lulib-old-*")});
}

} // namespace lulib::test
