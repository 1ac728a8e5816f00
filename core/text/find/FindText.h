#pragma once
// Finding UTF-16 units and runs of them, eight places at a time. libstdc++'s find on char16_t compares one
// unit at a time; format detection looks for markers in every sampled line of every file a folder search
// probes, where that loop was a large share of the probe.

#include <cstddef>
#include <string_view>

namespace qv {

// The first place at or after `from` that holds `unit`; npos when none.
std::size_t findUnit(std::u16string_view text, char16_t unit, std::size_t from = 0);
// The first place at or after `from` that holds `a`, `b` or `c` (which may repeat); npos when none.
std::size_t findUnitAmong(std::u16string_view text, char16_t a, char16_t b, char16_t c, std::size_t from = 0);
// The first place at or after `from` where `part` starts; npos when none. An empty part is found at
// `from` when `from` is within the text, as std::u16string_view::find does.
std::size_t findText(std::u16string_view text, std::u16string_view part, std::size_t from = 0);

// Whether `text` holds `a`, and whether it holds `b`: one pass, which ends once both are seen.
struct UnitsSeen {
  bool first = false;
  bool second = false;
};
UnitsSeen unitsSeen(std::u16string_view text, char16_t a, char16_t b);

inline bool containsUnit(std::u16string_view text, char16_t unit) {
  return findUnit(text, unit) != std::u16string_view::npos;
}
inline bool containsText(std::u16string_view text, std::u16string_view part) {
  return findText(text, part) != std::u16string_view::npos;
}

}  // namespace qv
