#pragma once

#include "ReferenceFiles.h"

#include <QString>
#include <QTextBrowser>
#include <QUrl>

namespace lulib {

// The text browser of the help window: it shows the API reference and
// nothing else. Pages, style sheets and images load only from regular files
// inside the reference's folder (see ReferenceFiles.h), pages only within
// the markup bounds (MarkupBounds.h), images only up to a size; whatever is
// refused is told through signalRefused and never read.
class CReferenceBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    // An image wider or higher than this, or the images of one page
    // together above kMaxPagePixels, are not decoded.
    static constexpr int kMaxImageSide = 4096;
    static constexpr qint64 kMaxPagePixels = 16 * 1024 * 1024;

    explicit CReferenceBrowser(QWidget* parent);

    // The folder whose files may be shown: the entry page's.
    void SetReference(const QString& entryPage);
    const CReferenceRoot& Root() const { return m_root; }

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // 'what' was not shown or followed; 'why' says why.
    void signalRefused(const QUrl& what, const QString& why);

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    // The page's text when it may be shown; empty with 'why' set otherwise.
    QString CheckedPage(const QUrl& url, QString* why) const;
    QVariant Image(const QUrl& url);
    // A page's style sheets and images are told once a page: the first
    // refused (a page of missing images would else tell each of them).
    void RefuseResource(const QUrl& what, const QString& why);
    void RefuseResource(const QUrl& what, ReferenceRefusal refusal);

    CReferenceRoot m_root;
    // The page doSetSource checked and read, handed to the browser's load.
    QUrl m_checkedUrl;
    QString m_checkedPage;
    qint64 m_pagePixels = 0;
    bool m_resourceRefused = false;
};

} // namespace lulib
