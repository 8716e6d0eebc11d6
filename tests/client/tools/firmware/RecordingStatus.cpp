/*
 * Records each status paragraph in order; ProcessEvents does nothing.
 */
#include "RecordingStatus.h"

namespace lulib::firmware {

void CRecordingStatus::AppendStatus(const QString& text)
{
    m_messages.append(text);
}

void CRecordingStatus::ProcessEvents()
{
}

} // namespace lulib::firmware
