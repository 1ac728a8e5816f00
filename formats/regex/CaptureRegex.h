#pragma once
// A capture field of a format: one group of a PCRE2 pattern, matched under the dialect's limits.
// Changes its match data on every call: one capture is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/regex/Regex.h"
#include "core/regex/RegexMatch.h"

namespace qv {

struct CaptureRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const CaptureRange&, const CaptureRange&) = default;
};

class CaptureRegex {
 public:
  // `literal` is text every match contains (the pattern's literal prefix when it is case-sensitive),
  // empty for none.
  static Result<CaptureRegex> create(RegexCode code, std::uint32_t group, std::u16string literal);

  // The group's range in `text`; no value when the text lacks the literal, nothing matched or the group
  // took no part; an error when the engine gave up.
  Result<std::optional<CaptureRange>> extract(std::u16string_view text);

 private:
  CaptureRegex(RegexCode code, std::uint32_t group, std::u16string literal, RegexMatchSettings settings)
      : literalPrefix_(std::move(literal)),
        code_(std::move(code)),
        group_(group),
        settings_(std::move(settings)) {}

  std::u16string literalPrefix_;
  RegexCode code_;
  std::uint32_t group_ = 0;
  RegexMatchSettings settings_;  // refers to code_'s pattern, which stays in place when moved
};

}  // namespace qv
