#pragma once
// Conditional monitoring as AI clients use it: their metric monitorings started and stopped, and what
// the activation service, the monitor store and the monitorings hold, to be shown to them.

#include <string>
#include <variant>

#include "alerts/aimonitoring/AiMetricMonitorings.h"

namespace qv {
class ActivationService;
class MonitorStore;
}  // namespace qv

namespace qv::app {

using AiMonitoringOutcome = std::variant<MetricMonitoringInfo, AiMonitoringRefusal>;

class IAiMetricMonitoring {
 public:
  virtual ~IAiMetricMonitoring() = default;
  // A temporary monitor held by the client's lease, with its job; the started or stopped monitoring, or
  // the refusal.
  virtual AiMonitoringOutcome startAiMetricMonitoring(const MetricMonitoringRequest& request) = 0;
  virtual AiMonitoringOutcome stopAiMetricMonitoring(const std::u16string& id,
                                                     const std::u16string& reason) = 0;
  // Null without conditional monitoring (before its services start, in a linked window).
  virtual ActivationService* activationService() = 0;
  virtual MonitorStore* monitorStore() = 0;
  virtual const AiMetricMonitorings& aiMonitorings() const = 0;
};

}  // namespace qv::app
