#pragma once
// The texts of the AI Investigation Activity dialog: the columns of its lists and the details of one
// event.

#include <cstdint>
#include <functional>
#include <string>

#include "ai/trace/TraceRecords.h"

namespace qv::app {

using ActivityTimeText = std::function<std::u16string(std::int64_t)>;

// One "Label:       value\r\n" line per item that has a value.
std::u16string eventDetailsText(const TraceEvent& event, const ActivityTimeText& timeText);
// The status's wire name, and for a refused call " - " and what refused it.
std::u16string activityStatusText(const TraceEvent& event);
// "open", "ended (idle)", "ended by you", ...; empty for an unknown reason.
std::u16string investigationStateText(const InvestigationInfo& info);
// "HTTP: Inspector", "stdio (process 42)", with the title in front when there is one.
std::u16string investigationClientText(const InvestigationInfo& info);
// The local date and time without milliseconds, through `timeText` when there is one.
std::u16string activityTime(std::int64_t ticks, const ActivityTimeText& timeText);

// Where activity is kept, for the dialog's description.
struct ActivityStorage {
  bool recording = true;
  bool persistent = true;
  bool forensic = false;
  bool safeMode = false;
};
std::u16string activityStorageNote(const ActivityStorage& storage);

}  // namespace qv::app
