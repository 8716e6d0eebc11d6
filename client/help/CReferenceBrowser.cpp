#include "CReferenceBrowser.h"

#include "MarkupBounds.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>

namespace lulib {

namespace {

// In place of an image not shown: given a null image the document would
// load the image's name itself, from wherever it leads.
QImage NotShownImage()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < 16; ++i) {
        for (const QPoint& point : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i)})
            image.setPixel(point, qRgb(160, 160, 160));
    }
    return image;
}

QUrl WithoutFragment(QUrl url)
{
    url.setFragment(QString());
    return url;
}

} // namespace

CReferenceBrowser::CReferenceBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Links are the help window's to follow (see CHelpWindow).
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void CReferenceBrowser::SetReference(const QString& entryPage)
{
    m_root = CReferenceRoot(entryPage);
}

QString CReferenceBrowser::CheckedPage(const QUrl& url, QString* why) const
{
    const ReferenceFile file = ReadReferenceFile(m_root, url);
    if (file.refusal != ReferenceRefusal::None) {
        *why = RefusalText(file.refusal);
        return QString();
    }
    // Decoded as the browser would, and bounded on what it would read.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(file.content);
    QString page = decoder.isValid() ? decoder.decode(file.content) : QString::fromUtf8(file.content);
    const MarkupRefusal markup = CheckMarkupBounds(page);
    if (markup != MarkupRefusal::None) {
        *why = MarkupRefusalText(markup);
        return QString();
    }
    // An empty page would make the browser look for the file itself.
    return page.isEmpty() ? QStringLiteral(" ") : page;
}

void CReferenceBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    const QUrl target = source().resolved(name);
    if (WithoutFragment(target) == WithoutFragment(source()) && !source().isEmpty()) {
        QTextBrowser::doSetSource(name, type);   // an anchor on the page shown
        return;
    }
    QString why;
    const QString page = CheckedPage(target, &why);
    if (page.isEmpty()) {
        emit signalRefused(target, why);
        return;
    }
    m_checkedUrl = WithoutFragment(target);
    m_checkedPage = page;
    QTextBrowser::doSetSource(target, QTextDocument::HtmlResource);
    m_checkedUrl.clear();
    m_checkedPage.clear();
}

QVariant CReferenceBrowser::loadResource(int type, const QUrl& name)
{
    // Whatever is refused gives a value: given nothing, the document would
    // read the file itself, whatever it is.
    const QUrl url = source().resolved(name);
    switch (type) {
    case QTextDocument::HtmlResource: {
        // A page begins: its images and style sheets are counted afresh.
        m_pagePixels = 0;
        m_resourceRefused = false;
        if (!m_checkedUrl.isEmpty() && WithoutFragment(url) == m_checkedUrl)
            return m_checkedPage;
        // Back and forward load the pages of the history again.
        QString why;
        const QString page = CheckedPage(url, &why);
        if (!page.isEmpty())
            return page;
        emit signalRefused(url, why);
        return tr("<p>This page is not shown: %1.</p>").arg(why.toHtmlEscaped());
    }
    case QTextDocument::ImageResource:
        return Image(url);
    case QTextDocument::StyleSheetResource: {
        const ReferenceFile file = ReadReferenceFile(m_root, url);
        if (file.refusal == ReferenceRefusal::None)
            return QString::fromUtf8(file.content);
        RefuseResource(url, file.refusal);
        return QString(QLatin1String(""));
    }
    default:
        RefuseResource(url, ReferenceRefusal::NotLocal);
        return QString(QLatin1String(""));
    }
}

QVariant CReferenceBrowser::Image(const QUrl& url)
{
    static const QImage notShown = NotShownImage();
    const ReferenceFile file = ReadReferenceFile(m_root, url);
    if (file.refusal != ReferenceRefusal::None) {
        RefuseResource(url, file.refusal);
        return notShown;
    }
    QBuffer buffer;
    buffer.setData(file.content);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int(kMaxPagePixels * 4 / (1024 * 1024)));
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide || m_pagePixels + pixels > kMaxPagePixels) {
        RefuseResource(url, tr("it is larger than %1 by %1 pixels, or the page's images together exceed %2 million pixels")
                                .arg(kMaxImageSide)
                                .arg(kMaxPagePixels / (1024 * 1024)));
        return notShown;
    }
    m_pagePixels += pixels;
    const QImage image = reader.read();
    return image.isNull() ? notShown : image;
}

void CReferenceBrowser::RefuseResource(const QUrl& what, ReferenceRefusal refusal)
{
    // A missing image is a broken image, as in any browser; only what is
    // refused is told.
    if (refusal != ReferenceRefusal::Missing)
        RefuseResource(what, RefusalText(refusal));
}

void CReferenceBrowser::RefuseResource(const QUrl& what, const QString& why)
{
    if (m_resourceRefused)
        return;
    m_resourceRefused = true;
    emit signalRefused(what, why);
}

} // namespace lulib
