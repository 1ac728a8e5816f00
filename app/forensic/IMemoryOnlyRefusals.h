#pragma once
// A memory-only Forensic Mode session's refusal of what would be a file on this computer.

#include <string_view>

namespace qv::app {

class IMemoryOnlyRefusals {
 public:
  virtual ~IMemoryOnlyRefusals() = default;
  // False, after the highlighted status and the notice, in a memory-only Forensic Mode session, where
  // `what` (a sentence start: "An evidence package") would be a file on this computer.
  virtual bool refuseEvidenceInMemoryOnly(std::u16string_view what) = 0;
};

}  // namespace qv::app
