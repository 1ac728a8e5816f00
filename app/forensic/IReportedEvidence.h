#pragma once
// The evidence saved as the forensic session report and the investigations' reports list it. The
// evidence component implements it; it is here, not in app/evidence/, because the evidence asks this
// folder whether it may be saved.

#include <memory>

namespace qv {
class EvidenceStore;
}  // namespace qv

namespace qv::app {

class IReportedEvidence {
 public:
  virtual ~IReportedEvidence() = default;

  // Null while no store is open.
  virtual const std::shared_ptr<EvidenceStore>& evidenceStore() const = 0;
};

}  // namespace qv::app
