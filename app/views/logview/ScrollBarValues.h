#pragma once
// What the log view's scroll bars show: the vertical bar maps the data onto 2^20 steps, the horizontal
// bar counts columns. A bar that is not needed gets the range 0 to 0 and is disabled.

#include <cstdint>

namespace qv::app {

struct ScrollBarValues {
  std::int32_t maximum = 0;
  std::int32_t page = 1;
  std::int32_t position = 0;
  bool enabled = false;

  friend bool operator==(const ScrollBarValues&, const ScrollBarValues&) = default;
};

inline constexpr std::int32_t kVerticalSteps = 1 << 20;

ScrollBarValues verticalScrollValues(bool hasDocument, bool live, double topFraction, double visibleFraction);
ScrollBarValues horizontalScrollValues(bool hasDocument, bool wrap, std::uint32_t maxTextLength,
                                       std::uint32_t visibleColumns, std::uint32_t hScroll);

}  // namespace qv::app
