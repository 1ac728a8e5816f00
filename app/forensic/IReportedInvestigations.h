#pragma once
// The AI investigations as the forensic session report lists them. The investigation component
// implements it; it is here, not in app/investigation/, because the investigations' reports reach this
// folder.

#include <memory>

namespace qv {
class InvestigationTraceService;
}  // namespace qv

namespace qv::app {

class IReportedInvestigations {
 public:
  virtual ~IReportedInvestigations() = default;

  // Null while no trace is recorded.
  virtual const std::shared_ptr<InvestigationTraceService>& investigationTrace() const = 0;
};

}  // namespace qv::app
