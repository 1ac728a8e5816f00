#pragma once
// The status strip's fields, composed from the state of the active tab and of the window's
// services: the message, forensic mode, paused monitoring, the tab's own fields, alerts and
// problems, in that order.

#include <vector>

#include "app/framehost/reports/StatusStripState.h"
#include "app/status/StatusField.h"

namespace qv::app {

std::vector<StatusField> composeStatusFields(const StatusStripState& state, const StatusColours& colours);

// The fields of each kind of tab, appended in the strip's order.
void appendFileTabFields(std::vector<StatusField>& fields, const StatusStripState& state,
                         const StatusColours& colours);
void appendEventLogFields(std::vector<StatusField>& fields, const EventLogTabStatus& tab,
                          const StatusColours& colours);
void appendMetricsFields(std::vector<StatusField>& fields, const MetricsTabStatus& tab,
                         const StatusColours& colours);

// "" for exactly one, else "s".
inline const char16_t* pluralSuffix(std::uint64_t count) {
  return count == 1 ? u"" : u"s";
}

}  // namespace qv::app
