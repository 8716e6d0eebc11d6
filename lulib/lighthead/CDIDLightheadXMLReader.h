#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QXmlStreamReader>

class QIODevice;

namespace lulib {

class CDIDLightheadFormat;

// Reads a lighthead definition file (root "lulib_did", version "1.0") into a
// format object that the caller owns and keeps alive.
class CDIDLightheadXMLReader : public QXmlStreamReader
{
public:
    explicit CDIDLightheadXMLReader(CDIDLightheadFormat* format);

    // Reads the whole document from an open, readable device. True when it
    // had no XML error and its root was accepted; errorString() tells why not.
    // A document beyond the bounds of XmlDocumentLimits.h is refused.
    bool Read(QIODevice* device);
    // The same for a document already read (ReadXmlFile, ReadXmlDocument).
    bool Read(const QByteArray& document);

private:
    void ReadDidElement();
    void ReadCircuit();
    void ReadUnknownElement();

    CDIDLightheadFormat* m_format;
    // The document as read and bounded; the parser reads it from here.
    QBuffer m_buffer;
};

} // namespace lulib
