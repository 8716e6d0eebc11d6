#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace lulib {

// The help window loads files of the API reference only: regular files
// whose real path (links resolved) lies inside the reference's own folder,
// of a size far above any page, style sheet or image the build writes.
// Anything else, a device node, a named pipe, a folder or a file outside,
// is refused before it is opened, and checked again on what was opened.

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
};

// The canonical path of the reference's folder: the folder the entry page
// lies in, links resolved; empty when it does not exist.
QString ReferenceRootOf(const QString& entryPage);

struct ReferenceFile
{
    ReferenceRefusal refusal = ReferenceRefusal::None;
    QString path;        // the real path, when accepted
    QByteArray content;  // read whole, when accepted and asked for
};

// Checks 'url' against the reference at 'root' (from ReferenceRootOf).
ReferenceFile CheckReferenceFile(const QString& root, const QUrl& url);
// Checks it as above and reads it, bounded, from what was opened.
ReferenceFile ReadReferenceFile(const QString& root, const QUrl& url);

// Why a file was not loaded, for the help window's message.
QString RefusalText(ReferenceRefusal refusal);

} // namespace lulib
