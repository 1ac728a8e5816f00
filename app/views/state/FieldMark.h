#pragma once
// Marked ranges of the log view, each in a colour of its own beside the selection; Esc hides them. A
// field chosen in the Record pane or the Inspector is marked with kind 5; the place a Go To, Go To Time
// or an open request sent the view to is marked with kind 3.

#include <algorithm>
#include <cstdint>

#include "app/views/state/TabView.h"

namespace qv {

inline constexpr std::uint8_t kPositionHighlight = 3;
inline constexpr std::uint8_t kFieldHighlight = 5;

inline void markRange(TabView& view, std::uint64_t begin, std::uint64_t end, std::uint8_t kind,
                      std::uint64_t dataEnd) {
  view.markStart = std::min(begin, dataEnd);
  view.markEnd = std::min(end, dataEnd);
  view.markKind = kind;
  view.markShown = true;
}

inline void markFieldRange(TabView& view, std::uint64_t begin, std::uint64_t end, std::uint64_t dataEnd) {
  markRange(view, begin, end, kFieldHighlight, dataEnd);
}

}  // namespace qv
