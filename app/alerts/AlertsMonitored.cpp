// The alerts as background monitoring asks for them: the stored list, the engine's answer to a metric
// hit, and the live alerts of the documents it reads without a tab.

#include "alerts/engine/AlertEngine.h"
#include "alerts/live/DocumentLiveAlerts.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "documents/session/DocumentSession.h"
#include "search/livealerts/LiveAlertScanner.h"

namespace qv::app {

// Both the engine and the store must exist. Without either the result is nullopt, which a caller
// can tell apart from a list that is merely empty.
std::optional<std::vector<AlertDefinition>> AlertsComponent::storedAlerts() const {
  if (!alertEngine_ || !alertStore_) return std::nullopt;
  return alertStore_->definitions();
}

// Hands the hit over to the engine and returns its events to the caller; nothing here records or
// shows them. Without an engine the result is empty.
std::vector<AlertEvent> AlertsComponent::onMetricHit(std::uint32_t number,
                                                     std::shared_ptr<const AlertMetricHit> hit,
                                                     std::int64_t now) {
  if (!alertEngine_) return {};
  return alertEngine_->onMetricHit(number, std::move(hit), now, isUserLooking());
}

// Stores a scanner only when applyLiveAlerts returns one and otherwise drops the old entry, so no
// null pointer is put in the map. linesEvaluated relies on that.
void AlertsComponent::applyBackgroundLiveAlerts(DocumentSession& session, const NamePattern* pattern) {
  if (std::shared_ptr<LiveAlertScanner> scanner = applyLiveAlerts(session, alertDefinitions_, pattern))
    liveAlertScanners_[session.id()] = std::move(scanner);
  else
    liveAlertScanners_.erase(session.id());
}

// nullopt means the document has no scanner, which differs from a scanner that has evaluated 0
// lines.
std::optional<std::uint64_t> AlertsComponent::linesEvaluated(std::uint32_t documentId) const {
  const auto scanner = liveAlertScanners_.find(documentId);
  if (scanner == liveAlertScanners_.end()) return std::nullopt;
  return scanner->second->linesEvaluated();
}

void AlertsComponent::forgetLiveAlerts(std::uint32_t documentId) {
  liveAlertScanners_.erase(documentId);
  std::erase_if(untestedNotes_, [documentId](const auto& note) { return note.first.first == documentId; });
}

}  // namespace qv::app
