#pragma once
// The clipboard text of events: one line per event (its message's further lines indented below it),
// one per marker row, each ending in CR LF.

#include <cstdint>
#include <string>
#include <string_view>

#include "eventlog/channel/EventRow.h"
#include "eventlog/rows/EventRowsShared.h"

namespace qv {

// A marker: "{time}  -- {text}". An event: "{time}  {level:<11}  {provider}  {id}  " and its message,
// with notes where the message is cut, gone from the log or still not formatted.
void appendEventCopyText(std::u16string& text, const EventRow& row, std::u16string_view provider);

// The rows from index `first` to `last` (clamped to the rows held), oldest first. On the window thread
// or under the store's shared lock.
std::u16string eventRangeCopyText(const EventRowsShared& rows, std::uint64_t first, std::uint64_t last);

}  // namespace qv
