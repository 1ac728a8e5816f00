#pragma once
// The modal dialog "Filter Events" of an event-log tab: levels, providers, event IDs and text, or an
// XPath query of the user's own, with the query Windows will run shown as the user types. OK is
// refused while the fields make no valid query. The caller applies the result.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "eventlog/filter/EventFilter.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv::app {

// The new filter, or nothing when the user cancelled. The controls carry their numbers as object
// names ("1331" … "1343"), so that tests find them.
std::optional<EventFilter> runEventFilterDialog(QWidget* owner, const EventLogSource& source,
                                                const EventFilter& initial,
                                                const std::vector<std::u16string>& providers);

}  // namespace qv::app
