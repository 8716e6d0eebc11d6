#pragma once

#include "CLightheadLEDData.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lulib {

class CEepromSignature;

// A digital lighthead's description in decoded form and its conversion to and
// from the EEPROM page layout that lightheads carry in their memory:
// page 0 header ("LDID", circuit count at offset 6), pages 1 to 3 vendor,
// model and serial number, then one page per LED circuit.
// Texts are Latin-1 bytes.
class CDIDLightheadFormat
{
public:
    CDIDLightheadFormat();

    void Clear();
    // Decodes a full image; true when its header is valid. An image that is
    // not full is refused and the format keeps what it held.
    bool ReadFromSignature(const CEepromSignature& signature);
    // Encodes into the image (a blank 16-page image of family 0x23 when it is
    // not full); circuits beyond the image's capacity are dropped.
    bool WriteToSignature(CEepromSignature& signature);

    // After decoding: the header page began with "LDID"; set by encoding.
    bool m_isValid;
    // Identifier of the decoded image, 16 upper-case hexadecimal digits.
    QString m_signatureIdString;
    QByteArray m_vendor;
    QByteArray m_model;
    QByteArray m_serialNumber;
    QList<CLightheadLEDData> m_circuits;
};

} // namespace lulib
