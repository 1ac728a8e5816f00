#pragma once
// "Filter Events": edits the filter of an event-log tab (levels, providers, event IDs and text, or a
// user's own XPath in place of the first three), shows the query the fields make while the user types
// and refuses OK while they make none. The caller applies the result.

#include <optional>
#include <string>
#include <vector>

#include "eventlog/filter/EventFilter.h"
#include "sources/descriptor/EventLogSource.h"

class QWidget;

namespace qv::app {

// The controls' object names, for tests and accessibility: the control ids of the dialog.
inline constexpr const char* kEventFilterSourceName = "1330";
inline constexpr const char* kEventFilterLevelNames[5] = {"1331", "1332", "1333", "1334", "1335"};
inline constexpr const char* kEventFilterProviderName = "1336";
inline constexpr const char* kEventFilterIdsName = "1337";
inline constexpr const char* kEventFilterTextName = "1338";
inline constexpr const char* kEventFilterAdvancedName = "1339";
inline constexpr const char* kEventFilterQueryName = "1340";
inline constexpr const char* kEventFilterMessageName = "1341";
inline constexpr const char* kEventFilterClearName = "1342";
inline constexpr const char* kEventFilterQueryCaptionName = "1343";

// Runs the dialog modally over `owner`: the new filter on OK, nothing on Cancel. `providers` are the
// names seen in the tab so far, offered in the drop-down list (the first 1,000).
std::optional<EventFilter> runEventFilterDialog(QWidget* owner, const EventLogSource& source,
                                                const EventFilter& initial,
                                                const std::vector<std::u16string>& providers);

}  // namespace qv::app
