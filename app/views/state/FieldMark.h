#pragma once
// A field chosen in the Record pane or the Inspector is shown in the log view as a marked range of its
// own colour, beside the selection that covers it; Esc hides it.

#include <algorithm>
#include <cstdint>

#include "app/views/state/TailViewState.h"

namespace qv {

inline constexpr std::uint8_t kFieldHighlight = 5;

inline void markFieldRange(TailViewState& view, std::uint64_t begin, std::uint64_t end,
                           std::uint64_t dataEnd) {
  view.markStart = std::min(begin, dataEnd);
  view.markEnd = std::min(end, dataEnd);
  view.markKind = kFieldHighlight;
  view.markShown = true;
}

}  // namespace qv
