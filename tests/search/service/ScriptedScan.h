#pragma once
// A scan for the service's tests: plays back a script of outcomes, finding the given hits and counters
// at each step, so that the slice loop can be driven without reading any data.

#include <cstdint>
#include <deque>
#include <new>
#include <string>
#include <utility>

#include "search/scan/Scan.h"

namespace qv::test {

struct ScriptedStep {
  scan::ScanOutcome outcome = scan::ScanOutcome::more;
  std::uint64_t hits = 0;
  std::int32_t group = -1;  // of every hit found
  scan::Counter counter = scan::Counter::bytesSearched;
  std::uint64_t counterValue = 0;
  bool throws = false;  // the step fails as an allocation would, after counting its hits
};

class ScriptedScan final : public scan::Scan {
 public:
  ScriptedScan(std::int32_t ledgerIndex, std::deque<ScriptedStep> script, std::u16string failure = {})
      : ledgerIndex_(ledgerIndex), script_(std::move(script)), failure_(std::move(failure)) {}

  scan::ScanOutcome step(scan::ScanContext& context) override {
    const ScriptedStep next = script_.empty() ? ScriptedStep{scan::ScanOutcome::done} : script_.front();
    if (!script_.empty()) script_.pop_front();
    for (std::uint64_t i = 0; i < next.hits; ++i) {
      ++context.counters[scan::Counter::matches];
      if (!context.takeResultSlot()) continue;
      scan::Stored hit;
      hit.source = ledgerIndex_;
      hit.begin = produced_++;
      hit.group = next.group;
      context.batch.push_back(hit);
    }
    context.counters[next.counter] += next.counterValue;
    if (next.throws) throw std::bad_alloc();
    if (next.outcome == scan::ScanOutcome::failed) message = failure_;
    if (next.outcome == scan::ScanOutcome::wait) resumeDelayMs = 1;
    return next.outcome;
  }
  std::int32_t ledgerIndex() const override { return ledgerIndex_; }

 private:
  std::int32_t ledgerIndex_;
  std::deque<ScriptedStep> script_;
  std::u16string failure_;
  std::uint64_t produced_ = 0;
};

}  // namespace qv::test
