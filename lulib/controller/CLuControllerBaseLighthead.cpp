// Lighthead signatures and lightheads of the controller base.
#include "CLuControllerBase.h"

#include "lighthead/CDIDLighthead.h"
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CDIDLightheadXMLReader.h"
#include "lighthead/CEepromSignature.h"
#include "lighthead/XmlDocumentLimits.h"

namespace lulib {

int CLuControllerBase::GetSignatureCount()
{
    return m_signatures.size();
}

ILuSignatureBase* CLuControllerBase::GetSignature(int index)
{
    if (index < 0 || index >= m_signatures.size())
        return nullptr;
    return m_signatures.at(index);
}

void CLuControllerBase::ClearSignatures()
{
    if (m_signatures.isEmpty())
        return;
    m_spareSignatures = m_signatures + m_spareSignatures;
    m_signatures.clear();
}

CEepromSignature* CLuControllerBase::FirstSignature()
{
    if (m_signatures.isEmpty())
        m_signatures.append(m_spareSignatures.isEmpty() ? new CEepromSignature() : m_spareSignatures.takeFirst());
    return m_signatures.first();
}

CDIDLighthead* CLuControllerBase::FirstDescribedLighthead()
{
    if (CDIDLighthead* first = m_lightheads.isEmpty() ? nullptr : dynamic_cast<CDIDLighthead*>(m_lightheads.first()))
        return first;
    ClearLightheads();
    CDIDLighthead* lighthead = nullptr;
    for (int i = 0; i < m_spareLightheads.size() && !lighthead; ++i) {
        lighthead = dynamic_cast<CDIDLighthead*>(m_spareLightheads.at(i));
        if (lighthead)
            m_spareLightheads.removeAt(i);
    }
    if (!lighthead)
        lighthead = new CDIDLighthead();
    m_lightheads.append(lighthead);
    return lighthead;
}

bool CLuControllerBase::LoadLightheadDefFromFile(const QString& fileName)
{
    // The file is not even opened when no definition can be taken.
    if (IsLightheadAutoDetectable())
        return false;
    QByteArray document;
    return ReadXmlFile(fileName, &document) && LoadLightheadDef(document);
}

bool CLuControllerBase::LoadLightheadDef(const QByteArray& document)
{
    // Such a controller takes its lighthead only from its own EEPROM reading.
    if (IsLightheadAutoDetectable())
        return false;
    CDIDLightheadFormat format;
    CDIDLightheadXMLReader reader(&format);
    if (!reader.Read(document))
        return false;

    // At most one lighthead comes from a file; a new file refills it in place.
    if (!FirstDescribedLighthead()->SetFromFormat(0, format)) {
        ClearLightheads();
        return false;
    }
    return true;
}

} // namespace lulib
