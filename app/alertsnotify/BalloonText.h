#pragma once
// The title and text of a notification balloon, cut to the sizes a balloon holds (64 and 256 UTF-16
// units with the terminating 0): a longer text keeps N - 2 units, or N - 3 where the cut would split a
// surrogate pair, and ends in "…".

#include <string>
#include <string_view>

namespace qv::app {

inline constexpr std::size_t kBalloonTitleUnits = 64;
inline constexpr std::size_t kBalloonTextUnits = 256;

std::u16string fitBalloonTitle(std::u16string_view title);
std::u16string fitBalloonText(std::u16string_view text);

}  // namespace qv::app
