#pragma once
// A copy of a text with its URL encoding, HTML entities and JSON string escapes undone, and the way back
// from the copy's positions to the text's: a secret is judged in the form its writer meant
// ("password%3Dhunter2", "&quot;password&quot;:&quot;hunter2&quot;") and masked in the form the text
// holds. Nested encodings (HTML-escaped XML inside a JSON string) are undone in turn, a few layers deep.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct DecodedText {
  std::u16string text;
  // origin[i] is where the copy's unit i starts in the text; origin[text.size()] is the text's size.
  std::vector<std::size_t> origin;

  bool changed() const { return !origin.empty(); }
  // The text's span that the copy's [begin, end) was decoded from.
  std::size_t toTextBegin(std::size_t begin) const { return origin[begin]; }
  std::size_t toTextEnd(std::size_t end) const;
};

// Unchanged (no origin) when the text holds nothing to decode.
DecodedText decodeEscapes(std::u16string_view text);

}  // namespace qv
