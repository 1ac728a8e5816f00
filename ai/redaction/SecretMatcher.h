#pragma once
// A regular expression whose groups named "secret" mark the part of a match that is replaced. Used by the
// redaction of lines and by the masking of what AI clients are sent; both replace only the secret.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "core/regex/Regex.h"
#include "core/regex/RegexMatch.h"

namespace qv {

// Positions are UTF-16 offsets into the text last given to setText, ends exclusive. Without `found` the
// positions mean nothing.
struct SecretMatch {
  bool found = false;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t secretBegin = 0;
  std::size_t secretEnd = 0;
};

class SecretMatcher {
 public:
  virtual ~SecretMatcher() = default;
  // Copies `text` into the matcher's own buffer; findFrom searches that copy.
  virtual void setText(std::u16string_view text) = 0;
  // The first non-empty match starting at or after `start`; an error when the match fails, a limit
  // included, so that the caller never takes a text it could not finish checking as clean.
  virtual Result<SecretMatch> findFrom(std::size_t start) = 0;
  // Where the first match at or after `start` begins that the text's end cut short (one that more text
  // could still complete or lengthen); none when no match reaches the end. Errors as findFrom.
  virtual Result<std::optional<std::size_t>> cutShortFrom(std::size_t start) = 0;
};

// One compiled pattern with the match, depth and heap limits. Not for concurrent use: the text and the
// match data live inside.
class SecretRegex final : public SecretMatcher {
 public:
  SecretRegex(RegexCode code, RegexMatchSettings settings, std::vector<std::uint32_t> secretGroups);

  void setText(std::u16string_view text) override;
  Result<SecretMatch> findFrom(std::size_t start) override;
  Result<std::optional<std::size_t>> cutShortFrom(std::size_t start) override;

 private:
  std::size_t pairStart(std::size_t start) const;
  SecretMatch matchAt(const RegexSpan& whole) const;

  RegexCode code_;
  RegexMatchSettings settings_;
  std::vector<std::uint32_t> secretGroups_;  // ascending
  std::u16string text_;
};

// An empty pattern, a pattern that does not compile or settings that cannot be allocated are refused
// with the sentence for the user.
Checked<std::unique_ptr<SecretMatcher>> makeSecretMatcher(std::u16string_view pattern, bool matchCase);

}  // namespace qv
