#pragma once
// The members of a scan's context that every scan step consults: whether its owner asked it to stop,
// and how many more results it may keep.

#include <atomic>
#include <cstdint>

namespace qv {

struct ScanContext {
  // The owner's stop request, set from another thread while the scan runs; non-zero means stop.
  const std::atomic<std::uint8_t>* stopFlag = nullptr;
  std::uint64_t resultAllowance = 0;
  bool resultsDropped = false;  // a match was counted but not kept

  bool stopRequested() const { return stopFlag != nullptr && stopFlag->load(std::memory_order_acquire) != 0; }
  // Called for each counted match: true keeps it as a result, false only counts it.
  bool takeResultSlot();
};

}  // namespace qv
