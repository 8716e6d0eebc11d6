#pragma once

#include <QString>
#include <QXmlStreamWriter>

class QIODevice;

namespace lulib {

class CDIDLightheadFormat;

// Writes a format object (owned by the caller) as a lighthead definition file.
class CDIDLightheadXMLWriter : public QXmlStreamWriter
{
public:
    explicit CDIDLightheadXMLWriter(CDIDLightheadFormat* format);

    // Writes the document to an open, writable device; false when the device
    // reported an error.
    bool Write(QIODevice* device);
    // Writes the file whole (WriteFileWhole): an old file keeps its bytes
    // until the new ones are all written, and its owner, group, mode and
    // links after. False on any error.
    bool WriteFile(const QString& fileName);

private:
    void WriteHeader();
    void WriteCircuits();

    CDIDLightheadFormat* m_format;
};

} // namespace lulib
