#pragma once
// Finding a condition's text in a line: a literal (with or without case) or a regular expression of the
// program's dialect. A matcher keeps per-call scratch state: one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

struct TextMatch {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool found = false;
};

class TextMatcher {
 public:
  virtual ~TextMatcher() = default;
  // The first match beginning at or after `from`; an error only when a regular expression gives up.
  virtual Result<TextMatch> find(std::u16string_view text, std::uint64_t from) = 0;
};

// Without `matchCase` letters are compared through their simple lower-case mapping, unit by unit, so
// that match positions are those of the text. `message` receives the reason for people on a failure.
Result<std::unique_ptr<TextMatcher>> makeTextMatcher(std::u16string_view text, bool regex, bool matchCase,
                                                     std::u16string* message = nullptr);

}  // namespace qv
