#pragma once

#include "IFirmwareStatus.h"

#include <QStringList>

namespace lulib::firmware {

// The status box of a test: keeps every paragraph.
class CRecordingStatus : public IFirmwareStatus
{
public:
    void AppendStatus(const QString& text) override;
    void ProcessEvents() override;

    QStringList Messages() const { return m_messages; }

private:
    QStringList m_messages;
};

} // namespace lulib::firmware
