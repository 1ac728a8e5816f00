#pragma once
// The text forms of an event filter, as the filter dialog, the command line and the tools read and
// show them. Each reader gives its value or the sentence of its first problem; nothing throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "eventlog/filter/EventFilter.h"
#include "eventlog/filter/EventIdList.h"

namespace qv {

// Items separated by ",", ";" or white space; empty items dropped.
std::vector<std::u16string_view> splitFilterList(std::u16string_view text);

// The OR of the named levels ("critical", "err", "4", "all" …).
Checked<std::uint32_t> parseEventLevels(std::u16string_view text);
// Names separated by ";", trimmed, each once.
Checked<std::vector<std::u16string>> parseEventProviders(std::u16string_view text);
Checked<EventIdList> parseEventIdList(std::u16string_view text);

// In apostrophes, else in double quotes; none for a text that holds both.
std::optional<std::u16string> xpathLiteral(std::u16string_view text);

// "All levels", or the names of the levels whose bits are all set.
std::u16string eventLevelName(std::uint32_t levels);
std::u16string joinProviders(const std::vector<std::u16string>& providers);
// One line for the status bar, the tab's tooltip and the Inspector.
std::u16string describeEventFilter(const EventFilter& filter);

}  // namespace qv
