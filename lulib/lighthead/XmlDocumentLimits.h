#pragma once

#include <QString>
#include <QtGlobal>

class QBuffer;
class QByteArray;
class QIODevice;
class QXmlStreamReader;

namespace lulib {

// The parameter, definition and signature files are a few kilobytes and a
// few levels deep. Documents far beyond that are refused before they are
// parsed, so a hostile file cannot hold the caller for long or fill memory.
constexpr qint64 kMaxXmlFileBytes = 16 * 1024 * 1024;
constexpr int kMaxXmlNesting = 256;

// Reads the whole document from the device into content. False, with the
// reason in why, when it holds more than kMaxXmlFileBytes or nests
// elements deeper than kMaxXmlNesting.
bool ReadBoundedXml(QIODevice* device, QByteArray* content, QString* why);

// Reads the document with ReadBoundedXml into content and points the reader
// at it through buffer; a refused document is the reader's error.
bool StartBoundedXml(QXmlStreamReader* reader, QIODevice* device, QByteArray* content, QBuffer* buffer);

} // namespace lulib
