#pragma once
// Value and text operations shared by the family parsers and by readers of parsed records: strict
// number conversion, canonical number text, trimming and case helpers, the finder of JSON embedded in a
// line and the case-insensitive literal finder of the search matchers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/Error.h"
#include "core/json/JsonParser.h"
#include "formats/record/MultiLineRecord.h"

namespace qv {

struct JsonNode;

// An optional sign and digits; with `decimalsAllowed` also one "." and one exponent after a digit.
// Anything else, or a value out of range, gives none.
std::optional<double> parseStrictNumber(std::u16string_view text, bool decimalsAllowed);

// The line without the CR and LF characters that end it.

inline std::u16string_view withoutLineEnds(std::u16string_view line) {
  while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n')) line.remove_suffix(1);
  return line;
}
// Position of the first character that is neither space nor tab.
std::optional<std::size_t> firstNonBlank(std::u16string_view text);

inline constexpr std::uint32_t kMapLowerCase = 0x1;
inline constexpr std::uint32_t kMapUpperCase = 0x2;
// Unit by unit, locale-invariant; the copy has the text's length.
std::u16string mapStringCase(std::u16string_view text, std::uint32_t flags);

// Hex digits, "-", "x" and "X" only (an empty text passes).
bool isHexToken(std::u16string_view text);
// The non-empty texts joined with ", ", or "none".
std::u16string joinNonEmpty(const std::vector<std::u16string>& texts);

// A JSON record, or the JSON inside one, is read as far as the framing lets a record reach.
inline constexpr JsonLimits kRecordJsonLimits{kMaxRecordBytes, kDefaultJsonLimits.maxDepth,
                                              kDefaultJsonLimits.maxValues};

// The first bracketed run in `text` that is valid JSON on its own: its begin and end (after the closer).
std::optional<std::pair<std::size_t, std::size_t>> findEmbeddedJson(std::u16string_view text);
// The same, leaving the run's value in `tree` when one is found, parsed under kRecordJsonLimits with
// the tree's allocations reused.
std::optional<std::pair<std::size_t, std::size_t>> findEmbeddedJson(std::u16string_view text, JsonNode& tree);

// A literal held in lower case with two probe positions; `probe2` is the later one.
struct AsciiNeedle {
  std::u16string lower;
  std::size_t probe1 = 0;
  std::size_t probe2 = 0;
};

// First start in [start, limit) where the needle occurs, ASCII letters compared ignoring case.
std::optional<std::size_t> findIgnoreAsciiCase(std::u16string_view text, const AsciiNeedle& needle,
                                               std::size_t start, std::size_t limit);

// The archive problem that stands for an error of the given kind.
std::u16string_view archiveProblemForError(ErrorKind kind);

}  // namespace qv
