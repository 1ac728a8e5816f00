#pragma once
// The alerts as background monitoring sees them: the list that runs now and the stored one, the engine's
// answer to a metric hit, and the live alerts of the documents it reads without a tab. The alerts
// component implements it, so monitoring takes it directly.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv {
class DocumentSession;
struct AlertDefinition;
struct AlertEvent;
struct AlertMetricHit;
struct NamePattern;
struct ReplacedFile;
}  // namespace qv

namespace qv::app {

class IMonitoredAlerts {
 public:
  virtual ~IMonitoredAlerts() = default;

  // The alerts as they run now.
  virtual const std::vector<AlertDefinition>& alertDefinitions() const = 0;
  // The stored alerts; none without the alert engine or store.
  virtual std::optional<std::vector<AlertDefinition>> storedAlerts() const = 0;
  virtual bool alertsRunning() const = 0;
  // A metric alert's condition turned true: the events the engine decided (none without the engine).
  virtual std::vector<AlertEvent> onMetricHit(std::uint32_t number, std::shared_ptr<const AlertMetricHit> hit,
                                              std::int64_t now) = 0;
  virtual void onAlertsFired(std::vector<AlertEvent> events) = 0;

  // Live alerts of a document: applied (with the series' pattern when it has one), their pending matches
  // taken, the lines their scanner went through, and forgotten with the document.
  virtual void applyBackgroundLiveAlerts(DocumentSession& session, const NamePattern* pattern) = 0;
  virtual void takeAlertMatches(std::uint32_t documentId) = 0;
  virtual std::optional<std::uint64_t> linesEvaluated(std::uint32_t documentId) const = 0;
  // The newest record an alert could not test in the document ("1 record too large to test: ..."), if any.
  virtual std::optional<std::u16string> untestedNote(std::uint32_t documentId,
                                                     std::uint32_t alertNumber) const = 0;
  virtual void forgetLiveAlerts(std::uint32_t documentId) = 0;
  // The files a background document followed away from at a rotation, for the alert history.
  virtual void recordRotations(const std::vector<ReplacedFile>& generations) = 0;
};

}  // namespace qv::app
