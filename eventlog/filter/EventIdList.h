#pragma once
// The parsed event-ID list of a filter: ranges to include and ranges to exclude.

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

inline constexpr std::size_t kMaxEventIdItems = 32;

struct EventIdList {
  // (low, high); a single ID has low == high.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> includes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> excludes;

  bool empty() const { return includes.empty() && excludes.empty(); }
  friend bool operator==(const EventIdList&, const EventIdList&) = default;
};

}  // namespace qv
