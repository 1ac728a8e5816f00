#pragma once
// The one interface through which every search looks for text in a line or a record: the first match
// at or after a position, the last one that begins before a position. Positions count UTF-16 units of
// the text given to the call. A matcher keeps per-call scratch state: one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "search/matchers/SearchQuery.h"

namespace qv {

struct FormatContext;

struct TextMatch {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool found = false;  // begin and end mean nothing without it
};

class TextMatcher {
 public:
  virtual ~TextMatcher() = default;
  // The first match beginning at or after `from` (clamped to the text's length). No match is a value;
  // only a regular expression the engine gives up on answers an error, for this call only.
  virtual Result<TextMatch> find(std::u16string_view text, std::uint64_t from) = 0;
  // The last match beginning before `before`; it may end after it.
  virtual Result<TextMatch> findLast(std::u16string_view text, std::uint64_t before) = 0;
};

// A literal, regular-expression or field-condition matcher for the query. `format` parses lines for a
// field condition (JSON Lines when it is empty or plain text). A query that cannot be matched is refused
// with the sentence for people.
Checked<std::unique_ptr<TextMatcher>> makeTextMatcher(const SearchQuery& query,
                                                      std::shared_ptr<const FormatContext> format = nullptr);

}  // namespace qv
