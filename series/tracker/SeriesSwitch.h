#pragma once
// One move of a dated series to its newest file: queued by the tracker, applied by the window.

#include <cstdint>
#include <string>

namespace qv {

struct SeriesSwitch {
  std::uint32_t seriesId = 0;
  std::u16string fromPath;  // the LIVE path when the switch was decided
  std::u16string toPath;    // the full path of the newest file
  std::int32_t day = 0;     // read from toPath's name by the series pattern; 0 without one
  std::int32_t secondOfDay = -1;
  std::uint64_t counter = 0;
};

}  // namespace qv
