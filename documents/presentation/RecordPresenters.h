#pragma once
// The presenters of Windows events, syslog records and IIS W3C records (custom format profiles have
// theirs beside the records, for the format preview to share). Each
// starts from an empty summary, fills what it can and answers whether it produced a summary; none fails.

#include <cstdint>
#include <string>

#include "formats/profile/FormatDefinition.h"
#include "formats/record/RecordSummary.h"
#include "formats/record/TypedRecordSummary.h"

namespace qv {

// One decoded Windows event as the event log hands it over.
struct EventPresentation {
  ParsedRecord fields;  // the System fields ("Level", "Message", "TimeCreated" ...) and the data items
  std::uint32_t level = 0;
  bool hasLevel = false;
  std::int64_t timeCreated = 0;  // 100-ns ticks, UTC
  bool hasTime = false;
  std::u16string provider;
  std::u16string xmlProblem;
  bool userData = false;  // the data is UserData rather than EventData
  bool xmlComplete = true;
  bool messageMissing = false;  // the provider's message text is missing on this computer
};

bool presentEventRecord(const EventPresentation& event, RecordSummary& summary);
bool presentSyslogRecord(const ParsedRecord& record, RecordSummary& summary);
bool presentW3cRecord(const ParsedRecord& record, RecordSummary& summary);

}  // namespace qv
