/*
 * Turns the event-log parsers into yes-or-no checks on a text: each lambda parses it, drops the
 * parsed value and reports only whether the parser took it.
 */
#include "app/eventtab/EventIpcChecks.h"

#include "eventlog/filter/EventFilterText.h"
#include "eventlog/history/EventHistoryText.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv::app {

IpcValueChecks eventLogIpcValueChecks() {
  // Each check captures nothing, so the returned set can be copied and kept for as long as the
  // caller likes.
  IpcValueChecks checks;
  checks.eventSource = [](std::u16string_view text) { return parseEventLogSourceText(text).has_value(); };
  checks.eventHistory = [](std::u16string_view text) { return parseEventHistory(text).has_value(); };
  checks.eventIds = [](std::u16string_view text) { return parseEventIdList(text).hasValue(); };
  return checks;
}

}  // namespace qv::app
