#pragma once
// Runs a job's ordered scans one slice at a time and does with each outcome what the job must: merge
// the step into the session, keep the ledger's targets, move to the next scan, or end the search. The
// search service's job drives it on a task-executor worker; nothing here touches another thread's state
// except through the session's and the ledger's own locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/scan/Scan.h"
#include "search/scan/ScanContext.h"
#include "search/scan/SessionHits.h"

namespace qv {
class ScopeLedger;
}

namespace qv::scan {

enum class SliceEnd : std::uint8_t {
  runAgain = 0,      // post the next slice at once
  wait = 1,          // post the next slice after `waitMs`
  finished = 2,      // every scan ran to its end (some may have failed)
  tooExpensive = 3,  // ended early, incomplete, the hits kept; `endText` says why
  stopped = 4,       // the stop flag was seen
};

struct SliceResult {
  SliceEnd end = SliceEnd::runAgain;
  std::uint64_t waitMs = 0;
};

class ScanRunner {
 public:
  // `ledger` may be null (a search within earlier results keeps none).
  ScanRunner(std::vector<std::unique_ptr<Scan>> scans, ScanContext& context, SessionHits& hits,
             std::shared_ptr<ScopeLedger> ledger);

  SliceResult runSlice();
  // The search ended early (stopped or cancelled): the current and later scans note what they never
  // reached, and the ledger's unfinished targets are closed with the same reason.
  void noteEndedEarly(bool cancelled);

  std::uint64_t finishedSources() const { return finished_; }
  std::uint64_t failedSources() const { return failed_; }
  // The first failed scan's message.
  const std::u16string& failureText() const { return failureText_; }
  // Why a too-expensive search ended.
  const std::u16string& endText() const { return endText_; }

 private:
  void closeCurrent(bool searched);
  std::u16string tooExpensiveText() const;

  std::vector<std::unique_ptr<Scan>> scans_;
  std::size_t current_ = 0;
  bool currentStarted_ = false;
  ScanContext& context_;
  SessionHits& hits_;
  std::shared_ptr<ScopeLedger> ledger_;
  std::uint64_t finished_ = 0;
  std::uint64_t failed_ = 0;
  std::u16string failureText_;
  std::u16string endText_;
};

}  // namespace qv::scan
