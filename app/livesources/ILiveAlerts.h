#pragma once
// The alerts as the live sources hand them a watched document: the rules start reading it, the files
// it followed away from go to the history, and its live alerts go once its last tab closed. The alerts
// implement it; it lives here because they stand above the live sources.

#include <cstdint>
#include <vector>

namespace qv {
struct ReplacedFile;
}  // namespace qv

namespace qv::app {

class ILiveAlerts {
 public:
  virtual ~ILiveAlerts() = default;

  // Gives an opened document the live alerts that apply to its file.
  virtual void applyDocumentLiveAlerts(std::uint32_t documentId) = 0;
  // The Problems entries of the running rules.
  virtual void refreshAlertRuleProblems() = 0;
  virtual void recordRotations(const std::vector<ReplacedFile>& generations) = 0;
  virtual void forgetLiveAlerts(std::uint32_t documentId) = 0;
};

}  // namespace qv::app
