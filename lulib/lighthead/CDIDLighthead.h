#pragma once

#include "CLuLightheadBase.h"

namespace lulib {

class CDIDLightheadFormat;

// A lighthead described by a digital signature or a definition file.
class CDIDLighthead : public CLuLightheadBase
{
public:
    // Replaces the whole description (every earlier circuit is destroyed).
    // The format's validity is the caller's decision. Returns true.
    bool SetFromFormat(quint32 signatureIndex, const CDIDLightheadFormat& format);
};

} // namespace lulib
