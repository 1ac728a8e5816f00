#pragma once
// The horizontal scroll that keeps the columns [first, last] of a row visible, scrolling as little as
// the margin allows and, for a far jump, putting the first column a third into the window.

#include <cstdint>

namespace qv::app {

std::uint32_t revealColumns(std::uint32_t hScroll, std::uint32_t visibleColumns, std::uint32_t first,
                            std::uint32_t last);

}  // namespace qv::app
