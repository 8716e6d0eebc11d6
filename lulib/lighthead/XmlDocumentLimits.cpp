#include "XmlDocumentLimits.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QXmlStreamReader>

namespace lulib {

namespace {

// Stops at the first element too deep; errors of the document itself are
// left to the reader that parses it next.
bool NestingWithin(const QByteArray& content, int maxDepth)
{
    QXmlStreamReader scan(content);
    int depth = 0;
    while (!scan.atEnd() && !scan.hasError()) {
        const QXmlStreamReader::TokenType token = scan.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maxDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

} // namespace

bool ReadBoundedXml(QIODevice* device, QByteArray* content, QString* why)
{
    content->clear();
    if (!device || !device->isReadable()) {
        *why = QStringLiteral("The file could not be read.");
        return false;
    }
    *content = device->read(kMaxXmlFileBytes + 1);
    if (content->size() > kMaxXmlFileBytes) {
        content->clear();
        *why = QStringLiteral("The file is larger than %1 bytes.").arg(kMaxXmlFileBytes);
        return false;
    }
    if (!NestingWithin(*content, kMaxXmlNesting)) {
        content->clear();
        *why = QStringLiteral("The file nests elements deeper than %1 levels.").arg(kMaxXmlNesting);
        return false;
    }
    return true;
}

bool StartBoundedXml(QXmlStreamReader* reader, QIODevice* device, QByteArray* content, QBuffer* buffer)
{
    QString refused;
    if (!ReadBoundedXml(device, content, &refused)) {
        reader->raiseError(refused);
        return false;
    }
    buffer->close();
    buffer->setBuffer(content);
    buffer->open(QIODevice::ReadOnly);
    reader->setDevice(buffer);
    return true;
}

} // namespace lulib
