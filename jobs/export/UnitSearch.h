#pragma once
// Finding the next unit of a text that an export must quote, escape or replace, eight units at a time:
// cells are mostly runs that need nothing, and a unit-by-unit look was most of an export's time.

#include <cstdint>
#include <cstring>

namespace qv {

using EightUnits = std::uint16_t __attribute__((vector_size(16)));

// The first unit in [p, end) for which `match` holds, or `end`. `match` is one expression that works
// both on a std::uint16_t and, lane by lane, on EightUnits (==, <, | and the like), with plain char or
// int constants: clang 14 fails to compile char16_t ones against a vector.
template <typename Match>
bool anyOfEight(const char16_t* p, Match match) {
  EightUnits units;
  std::memcpy(&units, p, sizeof units);
  const auto hits = match(units);
  std::uint64_t halves[2];
  static_assert(sizeof hits == sizeof halves);
  std::memcpy(halves, &hits, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

template <typename Match>
const char16_t* findUnit(const char16_t* p, const char16_t* end, Match match) {
  const char16_t* const begin = p;
  while (end - p >= 8) {
    if (anyOfEight(p, match)) break;
    p += 8;
  }
  // A short tail is looked at as the last eight units, when the search has passed over enough of them.
  if (p != end && end - p < 8 && end - begin >= 8 && !anyOfEight(end - 8, match)) return end;
  while (p != end && !match(static_cast<std::uint16_t>(*p))) ++p;
  return p;
}

}  // namespace qv
