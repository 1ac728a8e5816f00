/*
 * Holds the helpers that cut lines out of a record's text and add fields for ranges or counts.
 * They keep no state; spans go in and come out as offsets into the whole text.
 */
#include "formats/families/RecordLines.h"

#include <algorithm>
#include <charconv>

#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

// A 64-bit count has at most 20 decimal digits, so std::to_chars cannot run out of room.
constexpr std::size_t kCountDigits = 24;

}  // namespace

std::u16string_view lineText(std::u16string_view text, TextSpan line) {
  return text.substr(line.begin, line.end - line.begin);
}

TextSpan trimmedLine(std::u16string_view text, TextSpan span) {
  while (span.begin < span.end && isSpaceOrTab(text[span.begin])) ++span.begin;
  // Stops where the end meets begin, so an all-blank span becomes empty, not inverted.
  while (span.end > span.begin && (isSpaceOrTab(text[span.end - 1]) || text[span.end - 1] == u'\r'))
    --span.end;
  return span;
}

void addSpanField(ParsedRecord& record, std::u16string_view text, std::u16string_view name, TextSpan value,
                  SemanticRole role, TextSpan key, std::uint16_t depth) {
  record.addField(text, name, key.begin, key.end, value.begin, value.end, role, depth);
}

void addCountField(ParsedRecord& record, std::u16string_view name, std::uint64_t count) {
  char digits[kCountDigits];
  auto end = std::to_chars(digits, digits + kCountDigits, count).ptr;
  char16_t wide[kCountDigits];
  std::size_t length = static_cast<std::size_t>(end - digits);
  std::copy(digits, end, wide);
  record.addOwnedField(name, std::u16string_view(wide, length));
}

}  // namespace qv
