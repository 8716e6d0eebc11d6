#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace lulib {

// The help window loads files of the API reference only: regular files
// whose real path (links resolved) lies inside the reference's own folder,
// of a size far above any page, style sheet or image the build writes.
// Anything else, a device node, a named pipe, a folder or a file outside,
// is refused before it is opened. A file is opened through descriptors from
// the reference's folder down, one folder at a time, and no link is
// followed on the way: a folder swapped for a link after its path was
// checked is refused, not followed out of the reference. What is read is
// read from the descriptor that was checked.

// A page, a style sheet or an image above this is not loaded.
inline constexpr qint64 kMaxReferenceFileBytes = 1024 * 1024;

enum class ReferenceRefusal {
    None,
    NotLocal,      // another scheme, or a file on another host
    Missing,
    Outside,       // its real path leaves the reference's folder
    NotRegular,    // a folder, a device node, a named pipe, a socket
    TooLarge,
    Unreadable,
    Changed,       // a folder on its way, or the file, was replaced while it was opened
};

// The reference's folder, held open: the folder the entry page lies in.
class CReferenceRoot
{
public:
    CReferenceRoot() = default;
    explicit CReferenceRoot(const QString& entryPage);
    // Takes over 'fd', the folder at 'canonicalPath' opened by another
    // process (the layout trial's); none when 'fd' is not a folder.
    CReferenceRoot(const QString& canonicalPath, int fd);
    ~CReferenceRoot();
    CReferenceRoot(const CReferenceRoot&) = delete;
    CReferenceRoot& operator=(const CReferenceRoot&) = delete;
    CReferenceRoot(CReferenceRoot&& other) noexcept;
    CReferenceRoot& operator=(CReferenceRoot&& other) noexcept;

    // Its canonical path (links resolved) when it was opened; empty when
    // it could not be opened.
    const QString& Path() const { return m_path; }
    int Descriptor() const { return m_fd; }

private:
    QString m_path;
    int m_fd = -1;
};

struct ReferenceFile
{
    ReferenceRefusal refusal = ReferenceRefusal::None;
    QString path;        // the real path, when accepted
    QByteArray content;  // read whole, when accepted and asked for
};

// Checks 'url' against the reference at 'root': opened as above, not read.
ReferenceFile CheckReferenceFile(const CReferenceRoot& root, const QUrl& url);
// Checks it as above and reads it, bounded, from what was opened.
ReferenceFile ReadReferenceFile(const CReferenceRoot& root, const QUrl& url);

// Why a file was not loaded, for the help window's message.
QString RefusalText(ReferenceRefusal refusal);

} // namespace lulib
