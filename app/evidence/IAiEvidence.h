#pragma once
// The evidence as the tool calls of AI clients use it: the store and the capture service the tools read,
// a deletion an AI client asks for, a capture it admitted, and the results of a search it pinned saved as
// evidence. The evidence component implements it, so the calls take it directly.

#include <memory>
#include <string>

namespace qv {
class EvidenceService;
class EvidenceStore;
}  // namespace qv
namespace qv::mcp {
struct EvidenceAsk;
struct EvidenceStart;
}  // namespace qv::mcp

namespace qv::app {

class IAiEvidence {
 public:
  virtual ~IAiEvidence() = default;

  // The store once it has opened, and the capture service; null before and without them.
  virtual std::shared_ptr<EvidenceStore> openedEvidenceStore() const = 0;
  virtual const std::shared_ptr<EvidenceService>& evidenceService() const = 0;

  // The user is asked whether to keep the package.
  virtual void evidenceDeletionRequested(const std::u16string& packageId) = 0;
  // The view, the job list and the panel follow a capture admitted during a call.
  virtual void evidenceChanged() = 0;
  // Admitted without a dialog; the job-list number of the capture, or why it did not start.
  virtual mcp::EvidenceStart captureEvidenceForAi(const mcp::EvidenceAsk& ask) = 0;
};

}  // namespace qv::app
