/*
 * Loads a reference page's images and style sheets through ReadReferenceFile, and gives the
 * document a value for every request, even a refused one. Load picks the path by resource type.
 * Images go through Image, which reads the size from the image header before decoding and adds it
 * to a pixel total that BeginPage resets.
 */
#include "CPageResources.h"

#include "ReferenceFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPoint>
#include <QTextDocument>

namespace lulib {

namespace {

// In place of an image not shown: given a null image the document would
// load the image's name itself, from wherever it leads.
QImage NotShownImage()
{
    // A 16 by 16 transparent square with a one-pixel gray frame: for each i from 0 to 15, the loop
    // colours the pixel at that place on each of the four edges.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < 16; ++i) {
        for (const QPoint& point : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i)})
            image.setPixel(point, qRgb(160, 160, 160));
    }
    return image;
}

// A missing file is not told; everything else refused is.
QString ToldRefusal(ReferenceRefusal refusal)
{
    // A missing file gives an empty reason, so the caller tells nothing, as a broken image in any
    // browser.
    return refusal == ReferenceRefusal::Missing ? QString() : RefusalText(refusal);
}

} // namespace

QVariant CPageResources::Load(int type, const QUrl& url, QString* why)
{
    // Cleared first, so an empty 'why' afterwards means nothing is to be told.
    why->clear();
    switch (type) {
    case QTextDocument::ImageResource:
        return Image(url, why);
    case QTextDocument::StyleSheetResource: {
        const ReferenceFile file = ReadReferenceFile(m_root, url);
        if (file.refusal == ReferenceRefusal::None)
            return QString::fromUtf8(file.content);
        *why = ToldRefusal(file.refusal);
        // A refused style sheet becomes an empty sheet rather than no value.
        return QString(QLatin1String(""));
    }
    default:
        *why = RefusalText(ReferenceRefusal::NotLocal);
        return QString(QLatin1String(""));
    }
}

QVariant CPageResources::Image(const QUrl& url, QString* why)
{
    // Built once and shared by every instance and every refused image.
    static const QImage notShown = NotShownImage();
    const ReferenceFile file = ReadReferenceFile(m_root, url);
    if (file.refusal != ReferenceRefusal::None) {
        *why = ToldRefusal(file.refusal);
        return notShown;
    }
    QBuffer buffer;
    buffer.setData(file.content);
    QImageReader reader(&buffer);
    // The reader's limit is in megabytes, at 4 bytes per pixel: 16 Mi pixels × 4 / 1 MiB = 64.
    reader.setAllocationLimit(int(kMaxPagePixels * 4 / (1024 * 1024)));
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    // Example: with 15 Mi pixels already on the page, a 2000 by 1000 image brings the total to
    // 17,728,640, above 16,777,216, so it is refused.
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide || m_pagePixels + pixels > kMaxPagePixels) {
        *why = QCoreApplication::translate("CPageResources",
                                           "it is larger than %1 by %1 pixels, or the page's images together exceed %2 million pixels")
                   .arg(kMaxImageSide)
                   .arg(kMaxPagePixels / (1024 * 1024));
        return notShown;
    }
    // The pixels are counted before decoding, so an image that then fails to decode still uses up
    // its share of the page.
    m_pagePixels += pixels;
    const QImage image = reader.read();
    return image.isNull() ? notShown : image;
}

} // namespace lulib
