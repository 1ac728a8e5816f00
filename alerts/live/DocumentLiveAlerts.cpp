/*
 * Swaps the document's live alert evaluator for a fresh scanner built from the applicable
 * conditions, and gives the caller the same shared scanner.
 */
#include "alerts/live/DocumentLiveAlerts.h"

#include "alerts/live/LiveAlertsForFile.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"

namespace qv {

std::shared_ptr<LiveAlertScanner> applyLiveAlerts(DocumentSession& session,
                                                  const std::vector<AlertDefinition>& definitions,
                                                  const NamePattern* seriesPattern) {
  auto conditions = liveAlertsForFile(definitions, session.path(), seriesPattern);
  if (conditions.empty()) {
    session.setLiveAlerts(std::shared_ptr<DocumentAlertEvaluator>());
    return nullptr;
  }
  // The scanner gets the start time as local time; if the conversion fails, the unconverted value
  // stands in.
  const std::int64_t now = preciseNow();
  auto scanner = std::make_shared<LiveAlertScanner>(std::move(conditions), session.format(),
                                                    fileTimeToLocal(now).value_or(now));
  session.setLiveAlerts(scanner);
  return scanner;
}

}  // namespace qv
