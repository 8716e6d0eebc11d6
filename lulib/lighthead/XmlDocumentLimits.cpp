#include "XmlDocumentLimits.h"

#include "XmlMarkupScan.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QXmlStreamReader>

namespace lulib {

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
    XmlMarkupBounds bounds;
    bounds.nesting = kMaxXmlNesting;
    bounds.attributesPerElement = kMaxXmlAttributesPerElement;
    bounds.elements = kMaxXmlElements;
    bounds.attributes = kMaxXmlAttributes;
    bounds.namespaceDeclarations = kMaxXmlNamespaceDeclarations;
    bounds.namespaceNameLength = kMaxXmlNamespaceNameLength;
    switch (FindMarkupExcess(*content, bounds)) {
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
    content->clear();
    return false;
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
