#pragma once

#include <QString>
#include <QtGlobal>

class QBuffer;
class QByteArray;
class QIODevice;
class QXmlStreamReader;

namespace lulib {

// The parameter, definition and signature files are a few kilobytes, a few
// levels deep, with a few hundred elements of which only the root carries
// an attribute, and none declares a namespace. Documents far beyond that
// are refused before they are parsed, so a hostile file cannot hold the
// caller for long or fill memory; so are documents whose type declares attribute defaults or entities,
// which cost the parser more than their size shows.
constexpr qint64 kMaxXmlFileBytes = 16 * 1024 * 1024;
constexpr int kMaxXmlNesting = 256;
constexpr int kMaxXmlAttributesPerElement = 64;
constexpr int kMaxXmlElements = 100000;
constexpr int kMaxXmlAttributes = 100000;
// Every name the parser reads is looked up among the declarations in scope,
// and like-named attributes of an element compare their namespace names.
constexpr int kMaxXmlNamespaceDeclarations = 64;
constexpr int kMaxXmlNamespaceNameLength = 256;

// A document is read in two steps: its bytes from a device or a file, then
// those bytes bounded and parsed (StartBoundedXml and the readers' Read).

// Reads the device's document into content: all of it, or kMaxXmlFileBytes
// and one byte more, enough for the bounds to refuse it. False, with the
// reason as the reader's error, when the device cannot be read.
bool ReadXmlDocument(QIODevice* device, QByteArray* content, QXmlStreamReader* reader);

// Opens the file and reads its document into content. False when it is not
// a regular file of at most kMaxXmlFileBytes or cannot be read.
bool ReadXmlFile(const QString& fileName, QByteArray* content);

// Points the reader at the document through buffer. False, with the reason
// as the reader's error, when the document holds more than kMaxXmlFileBytes,
// nests elements deeper than kMaxXmlNesting, holds more elements, attributes
// or namespace declarations than the bounds above (in all or, attributes, on
// one element), a longer namespace name, or declares document type content.
bool StartBoundedXml(QXmlStreamReader* reader, const QByteArray& content, QBuffer* buffer);

} // namespace lulib
