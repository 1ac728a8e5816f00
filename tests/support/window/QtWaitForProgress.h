#pragma once
// Runs the Qt event loop until a condition holds while background work keeps moving: for work whose
// length grows with the machine's load (a large file read through a sanitizer build), where only a stall
// says it went wrong.

#include <chrono>
#include <cstdint>
#include <functional>

#include "support/window/QtWaitFor.h"

namespace qv::test {

// False when `done` still does not hold and `progress` has not moved for `stall`, or after `limit` in all.
inline bool waitForQtProgress(const std::function<bool()>& done,
                              const std::function<std::uint64_t()>& progress,
                              std::chrono::seconds stall = std::chrono::seconds(60),
                              std::chrono::seconds limit = std::chrono::minutes(20)) {
  auto moved = std::chrono::steady_clock::now();
  std::uint64_t last = progress();
  bool stalled = false;
  const bool ended = waitForQtCondition(
      [&] {
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (const std::uint64_t reached = progress(); reached != last) {
          last = reached;
          moved = now;
        }
        stalled = now - moved > stall;
        return stalled;
      },
      limit);
  return ended && !stalled;
}

}  // namespace qv::test
