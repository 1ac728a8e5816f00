// The Inspector's Alerts section of a file tab: the alerts that watch the file, with how many of their
// events of this run are unread and which fired last.

#include <algorithm>
#include <set>

#include "alerts/engine/AlertEngine.h"
#include "app/frame/CMainFrame.h"
#include "documents/inspector/InspectorContext.h"

namespace qv::app {

void CMainFrame::fillInspectorAlerts(InspectorContext& context, const std::u16string& path) const {
  if (!alertEngine_) return;
  std::set<std::uint32_t> watching;
  for (const AlertDefinition& alert : alertEngine_->alertsWatchingPath(path)) {
    context.alertRules.push_back({alert.name, alert.enabled});
    watching.insert(alert.number);
  }
  for (const AlertEvent& event : alertEngine_->recentEvents()) {
    if (watching.count(event.rule) == 0) continue;
    if (event.unread) ++context.unreadAlerts;
    if (!context.lastAlert || event.location.time >= context.lastAlert->time)
      context.lastAlert = InspectorLastAlert{event.location.time, event.ruleName};
  }
}

}  // namespace qv::app
