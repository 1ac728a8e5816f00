#pragma once
// A synthetic channel on a clock the test moves by hand, so that the generator's extent is exact.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/time/TimeValue.h"
#include "eventlog/synthetic/SyntheticChannel.h"

namespace qv {

struct ManualSyntheticClock {
  // 2024-03-01 10:00:00 UTC.
  std::shared_ptr<std::atomic<std::int64_t>> ticks =
      std::make_shared<std::atomic<std::int64_t>>(*ticksFromParts(2024, 3, 1, 10, 0, 0, 0));

  SyntheticClock clock() const {
    return [ticks = ticks] { return ticks->load(); };
  }
  void advanceMs(std::int64_t ms) const { *ticks += ms * kTicksPerMillisecond; }
  std::int64_t now() const { return ticks->load(); }
};

// Settings as a channel name gives them, without busy time unless the name asks for it.
inline SyntheticOptions quietSyntheticOptions(std::u16string_view settings) {
  SyntheticOptions options =
      *parseSyntheticSpec(u"Varnek-Synthetic/render-us=0/message-us=0" + std::u16string(settings));
  return options;
}

}  // namespace qv
