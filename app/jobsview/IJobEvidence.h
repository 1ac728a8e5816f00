#pragma once
// The evidence as a job's reference leads to it: whether the package is still there, and the package
// shown in the Evidence view. The evidence implements it; it lives here, below the evidence.

#include <string>

namespace qv::app {

class IJobEvidence {
 public:
  virtual ~IJobEvidence() = default;
  // A package, a capture still running under that id, or the record of a capture that failed.
  virtual bool evidenceExists(const std::u16string& id) const = 0;
  // The package's row selected in the Evidence view; nothing without the view.
  virtual void showEvidence(const std::u16string& id) = 0;
};

}  // namespace qv::app
