#pragma once
// One scan of a search: reads one source (or a folder's worth of them) in slices, each `step` spending
// at most its byte budget, and says why it stopped. A step resumes exactly where the last one ended.

#include <cstdint>
#include <string>
#include <string_view>

#include "search/scan/ScanContext.h"

namespace qv {
class ScopeLedger;
}

namespace qv::scan {

enum class ScanOutcome : std::uint8_t {
  more = 0,          // the slice's budget is spent or the stop flag is set
  wait = 1,          // data not ready; run again after `resumeDelayMs`
  done = 2,          // the whole source was covered
  failed = 3,        // ended early; `message` says why
  tooExpensive = 4,  // the regular-expression tally tripped
};

// A slice's byte budget; every line costs at least kMinLineCost of it, so short lines still yield.
inline constexpr std::uint64_t kSliceBudget = 4'194'304;
inline constexpr std::uint64_t kMinLineCost = 64;

struct Scan {
  virtual ~Scan() = default;
  virtual ScanOutcome step(ScanContext& context) = 0;
  // The ledger entry of the single source covered, or -1.
  virtual std::int32_t ledgerIndex() const { return -1; }
  // The search ended early: record what this scan never reached.
  virtual void noteUnreached(ScopeLedger& ledger, std::u16string_view reason) {
    (void)ledger;
    (void)reason;
  }

  std::u16string message;  // set by a scan that ends early: the source's name and the reason
  std::uint64_t resumeDelayMs = 0;
};

}  // namespace qv::scan
