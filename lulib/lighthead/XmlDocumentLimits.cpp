/*
 * Loads an XML document's bytes with a size cap and checks them against markup bounds before any
 * QXmlStreamReader parses them. A caller first fills content with ReadXmlDocument or ReadXmlFile,
 * then calls StartBoundedXml with that content. StartBoundedXml then points the reader at an
 * in-memory QBuffer, so the buffer must stay alive while the reader parses. Refusals are raised on
 * the reader, so callers see them the same way as parse errors.
 */
#include "XmlDocumentLimits.h"

#include "XmlMarkupScan.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>

namespace lulib {

namespace {

// Reads until the device ends or limit bytes are in content. The buffer
// grows with what the device holds: QIODevice::read(limit) would allocate
// the whole limit for every document, however small.
void ReadUpTo(QIODevice* device, qint64 limit, QByteArray* content)
{
    char chunk[4096];
    // The limit passed in is the maximum plus one. A document of exactly kMaxXmlFileBytes is read
    // whole and then ends on a zero read.
    while (content->size() < limit) {
        const qint64 room = limit - content->size();
        // Growth follows what the device says it holds, never more than the room left, so a small
        // file gets a small buffer.
        const qint64 available = qMin(room, device->bytesAvailable());
        qint64 got = 0;
        if (available > 0) {
            const qsizetype at = content->size();
            content->resize(at + qsizetype(available));
            got = device->read(content->data() + at, available);
            // Shrinks back when read returned less, or -1, which qMax turns into 0, so content
            // never keeps bytes that were not read.
            content->resize(at + qsizetype(qMax<qint64>(0, got)));
        } else {
            // A device that does not tell its size, or its end.
            got = device->read(chunk, qMin<qint64>(room, sizeof(chunk)));
            if (got > 0)
                content->append(chunk, qsizetype(got));
        }
        // A zero or failed read ends the loop; whatever was appended so far stays in content.
        if (got <= 0)
            break;
    }
}

// False, with the reason in why, when the document is beyond a bound.
bool IsWithinBounds(const QByteArray& content, QString* why)
{
    // ReadUpTo stops one byte past the maximum, so that extra byte is what triggers this refusal.
    if (content.size() > kMaxXmlFileBytes) {
        *why = QStringLiteral("The file is larger than %1 bytes.").arg(kMaxXmlFileBytes);
        return false;
    }
    XmlMarkupBounds bounds;
    bounds.nesting = kMaxXmlNesting;
    bounds.attributesPerElement = kMaxXmlAttributesPerElement;
    bounds.elements = kMaxXmlElements;
    bounds.attributes = kMaxXmlAttributes;
    bounds.namespaceDeclarations = kMaxXmlNamespaceDeclarations;
    bounds.namespaceNameLength = kMaxXmlNamespaceNameLength;
    // Every enumerator has a case: None returns true, and the others set why and fall through to
    // the false below.
    switch (FindMarkupExcess(content, bounds)) {
    case XmlMarkupExcess::None:
        return true;
    case XmlMarkupExcess::Nesting:
        *why = QStringLiteral("The file nests elements deeper than %1 levels.").arg(kMaxXmlNesting);
        break;
    case XmlMarkupExcess::AttributesPerElement:
        *why = QStringLiteral("The file has an element with more than %1 attributes.").arg(kMaxXmlAttributesPerElement);
        break;
    case XmlMarkupExcess::Elements:
        *why = QStringLiteral("The file has more than %1 elements.").arg(kMaxXmlElements);
        break;
    case XmlMarkupExcess::Attributes:
        *why = QStringLiteral("The file has more than %1 attributes.").arg(kMaxXmlAttributes);
        break;
    case XmlMarkupExcess::NamespaceDeclarations:
        *why = QStringLiteral("The file has more than %1 namespace declarations.").arg(kMaxXmlNamespaceDeclarations);
        break;
    case XmlMarkupExcess::NamespaceNameLength:
        *why = QStringLiteral("The file has a namespace name longer than %1 characters.").arg(kMaxXmlNamespaceNameLength);
        break;
    case XmlMarkupExcess::DocumentTypeDeclarations:
        *why = QStringLiteral("The file's document type declares content of its own.");
        break;
    }
    return false;
}

} // namespace

bool ReadXmlDocument(QIODevice* device, QByteArray* content, QXmlStreamReader* reader)
{
    content->clear();
    if (!device || !device->isReadable()) {
        // The reason goes on the reader, and content stays empty.
        reader->raiseError(QStringLiteral("The file could not be read."));
        return false;
    }
    // One byte beyond the maximum is enough for IsWithinBounds to refuse the document without
    // reading the rest of it.
    ReadUpTo(device, kMaxXmlFileBytes + 1, content);
    return true;
}

bool ReadXmlFile(const QString& fileName, QByteArray* content)
{
    content->clear();
    QFile file;
    if (!OpenRegularFile(file, fileName, kMaxXmlFileBytes))
        return false;
    // The read cap still applies after the open check, so content past the maximum is refused by
    // the bounds whatever size the open saw.
    ReadUpTo(&file, kMaxXmlFileBytes + 1, content);
    return true;
}

bool StartBoundedXml(QXmlStreamReader* reader, const QByteArray& content, QBuffer* buffer)
{
    QString refused;
    if (!IsWithinBounds(content, &refused)) {
        reader->raiseError(refused);
        return false;
    }
    // QBuffer::setData does nothing while the buffer is open, so a reused buffer is closed first
    // to take the new content.
    buffer->close();
    buffer->setData(content);
    buffer->open(QIODevice::ReadOnly);
    reader->setDevice(buffer);
    return true;
}

} // namespace lulib
