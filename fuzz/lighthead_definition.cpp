// A lighthead definition file as a host loads it into a controller: read in
// text mode, and on success the lighthead built from it.
#include "FuzzLighthead.h"
#include "FuzzInput.h"

#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CDIDLightheadXMLReader.h"
#include "lighthead/CLightheadLEDData.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly | QIODevice::Text);

    CDIDLightheadFormat format;
    CDIDLightheadXMLReader reader(&format);
    const bool ok = reader.Read(&file);
    LULIB_FUZZ_CHECK(format.m_circuits.size() <= CLightheadLEDData::MAX_CIRCUITS);
    if (ok)
        lulib::fuzz::ExerciseLighthead(format);
    return 0;
}
