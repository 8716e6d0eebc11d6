#pragma once

#include "CLuLightheadBase.h"

namespace lulib {

class CDIDLightheadFormat;

// A lighthead described by a digital signature or a definition file.
class CDIDLighthead : public CLuLightheadBase
{
public:
    // Replaces the whole description. Earlier circuits are refilled in
    // order, so a circuit handle a host holds stays valid and then shows the
    // circuit at its position; the rest wait as spares.
    // The format's validity is the caller's decision. Returns true.
    bool SetFromFormat(quint32 signatureIndex, const CDIDLightheadFormat& format);
};

} // namespace lulib
