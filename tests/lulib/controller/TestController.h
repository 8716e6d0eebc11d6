#pragma once

#include "controller/CLuControllerBase.h"
#include "../transport/LoopbackPeer.h"

namespace lulib::test {

// A minimal controller family over the controller base, for the tests of
// the base's own operations.
class CTestController : public CLuControllerBase
{
public:
    explicit CTestController(CLuLibAPI* api = nullptr, IConnection* connection = nullptr)
        : CLuControllerBase(api, connection)
    {
    }

    QString GetControllerVendor() override { return QStringLiteral("Test"); }
    quint32 GetAvailableRunningModes() override { return 0x1F; }
    QString GetDescriptionFileName() override { return QStringLiteral("test/Test.htm"); }
    bool SendDeviceSoftwareTrigger(int, const QElapsedTimer*, double) override { return true; }

    // Every trigger time, current and voltage range becomes [low, high].
    void SetRanges(double low, double high);

    // The records and buffers the tests set up or look into directly.
    using CLuControllerBase::m_currentOutputs;
    using CLuControllerBase::m_lightheadAutoDetectable;
    using CLuControllerBase::m_lightheads;
    using CLuControllerBase::m_newConnectionParams;
    using CLuControllerBase::m_rawReply;
    using CLuControllerBase::m_rawReplyData;
    using CLuControllerBase::m_rawReplySize;
    using CLuControllerBase::m_rawRequest;
    using CLuControllerBase::m_rawTerminator;
    using CLuControllerBase::m_triggerEdge;
    using CLuControllerBase::m_triggerInputs;
    using CLuControllerBase::m_voltageOutputs;
};

} // namespace lulib::test
