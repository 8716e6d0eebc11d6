#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

namespace lulib {

class CReferenceRoot;

// The style sheets and images of a page of the reference, loaded as the
// help window loads them, in its browser and in its layout trial alike:
// regular files inside the reference's folder only (see ReferenceFiles.h),
// images only up to a size. Whatever is refused still gives the document a
// value: given nothing, it would read the file itself, whatever it is.
class CPageResources
{
public:
    // An image wider or higher than this, or the images of one page
    // together above kMaxPagePixels, are not decoded.
    static constexpr int kMaxImageSide = 4096;
    static constexpr qint64 kMaxPagePixels = 16 * 1024 * 1024;

    // 'root' is held by reference: it outlives this.
    explicit CPageResources(const CReferenceRoot& root) : m_root(root) {}

    // A page begins: its images are counted afresh.
    void BeginPage() { m_pagePixels = 0; }
    // The resource of 'type' at 'url' (resolved against the page). When it
    // is refused, 'why' says why; it stays empty for a missing file (a
    // broken image, as in any browser).
    QVariant Load(int type, const QUrl& url, QString* why);

private:
    QVariant Image(const QUrl& url, QString* why);

    const CReferenceRoot& m_root;
    qint64 m_pagePixels = 0;
};

} // namespace lulib
