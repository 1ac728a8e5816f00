#pragma once
// The Record pane's displayed form of a line or record: line by line with tabs expanded and controls as
// their Control Pictures signs, a map from every source unit to its display offset, and the colour runs
// of the format's line colouring in display offsets.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/views/linesurface/CLineSurface.h"
#include "formats/profile/FormatContext.h"

namespace qv {

// `displayMap` gets one entry per unit of `source` (a joining line feed maps to the end of its line) and
// one after the last line. `fieldSeparators` shows U+0001 as "|".
void buildDisplayTextWithOffsets(std::u16string_view source, std::uint32_t tabWidth, bool fieldSeparators,
                                 std::u16string& display, std::vector<std::uint32_t>& displayMap);

// Only for sources of at most 65,536 units; sorted by start, equal starts in their order.
inline constexpr std::size_t kRecordColourLimit = 65'536;
std::vector<app::SurfaceSpan> recordColourRuns(std::u16string_view source, const FormatContext& format,
                                               const std::vector<std::uint32_t>& displayMap);

}  // namespace qv
