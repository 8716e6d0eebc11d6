#pragma once

#include "IFirmwareStatus.h"

#include <QStringList>

namespace lulib::firmware {

// The status box of a test: keeps every paragraph, counts the event rounds.
class CRecordingStatus : public IFirmwareStatus
{
public:
    void AppendStatus(const QString& text) override;
    void ProcessEvents() override;

    QStringList Messages() const { return m_messages; }
    int EventRounds() const { return m_eventRounds; }

private:
    QStringList m_messages;
    int m_eventRounds = 0;
};

} // namespace lulib::firmware
