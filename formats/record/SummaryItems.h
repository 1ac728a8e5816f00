#pragma once
// The building blocks every record presenter shares: rows made from fields looked up by name, duration
// texts, HTTP status items, captions from field names and counts that may not be known yet.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/record/RecordSummary.h"

namespace qv {

// Appends the row of the first field of that name with a value; false when there is none.
bool addFieldItem(RecordSummary::Section& section, const ParsedRecord& record, std::u16string_view name,
                  std::u16string_view label);
// As addFieldItem; a field with a number shows as a duration of number x scale milliseconds and keeps
// its own text as the raw value.
bool addDurationItem(RecordSummary::Section& section, const ParsedRecord& record, std::u16string_view name,
                     std::u16string_view label, double scale);
// "250 ms", "12.3 ms", "1.50 s", "1 min 1 s".
std::u16string formatDuration(double milliseconds);
// order_id gives "Order id": "_" and "." become spaces, the first character upper-cased.
std::u16string captionFromFieldName(std::u16string_view name);
// The count with thousands separators, or "?" while it is not known.
std::u16string countTextOrUnknown(std::uint64_t count, bool known);

// The "Severity" badge toned by its level word (when there is a severity), the MESSAGE block and its
// "Message" item (when there is a message): how most log formats present themselves.
void setSeverityAndMessage(RecordSummary& summary, const RecordField* severity, const RecordField* message);
// "GET /path": the method and a space when there is one, then the path, or "(request)" without one.
std::u16string requestTitle(const RecordField* method, const RecordField* path);

// "Not Found" for 404; nothing for codes outside the table.
std::optional<std::u16string_view> httpStatusName(std::int64_t code);
SummaryTone toneOfHttpStatus(std::int64_t code);
// The "Status" badge of an HTTP status field: the phrase as meaning, the tone by status class.
std::optional<SummaryItem> makeHttpStatusItem(const ParsedRecord& record, std::u16string_view name);

}  // namespace qv
