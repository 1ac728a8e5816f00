#pragma once
// The runs of name units of a text (isNameUnit), a bit a unit, and the ends of those runs after which the
// structure scan can read a name/value pair. A run is read as a pair's name only when what follows it
// could be a separator: '=', ':', a quote or backslash before one, a tab, a run of blanks, a unit outside
// ASCII, or a blank after an option's dashes. Every other run ("word word", "word.", "word)") is certain
// to pair nothing, and most runs of a log line are such words: found 64 at a time from these bits, they
// are never read one by one.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

struct NameRunMarks {
  // Bit i of word i / 64 for unit i; the bits past the text are clear.
  std::vector<std::uint64_t> nameUnits;
  // The unit just past a run that may name a pair: its first unit that is no name unit.
  std::vector<std::uint64_t> pairEnds;
};

void markNameRuns(std::u16string_view text, NameRunMarks& marks);

// The first unit of the run of name units that ends just before `end` (a pair end).
std::size_t nameRunStart(const NameRunMarks& marks, std::size_t end);

}  // namespace qv
