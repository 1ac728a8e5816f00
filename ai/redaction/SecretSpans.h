#pragma once
// The spans of secrets found in one text, and their merging: both the line redaction and the masking of
// AI answers collect every match of every rule first and replace once, from the right.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ai/redaction/SecretMatcher.h"
#include "core/base/Result.h"

namespace qv {

struct SecretSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t rule = 0;  // the index of the rule in its set
};

// Appends the secret of every match of `matcher` in `text`; each search goes on past the match before.
// A matching failure (a limit included) is returned, and the caller must not trust the text.
Status collectSecretSpans(SecretMatcher& matcher, std::u16string_view text, std::size_t rule,
                          std::vector<SecretSpan>& spans);

// The secret a match cut short at the end of `text` would have (a text cut at its end): from where its
// secret begins to the end of the text, when some closing text makes the match whole with a secret that
// reaches the cut. Errors as collectSecretSpans.
Status collectOpenSecretSpan(SecretMatcher& matcher, std::u16string_view text, std::size_t rule,
                             std::vector<SecretSpan>& spans);

// Drops the spans of `rule` that lie inside a span of another rule: the rule that reads the structure of a
// text finds much that a rule of its own shape finds too, and that rule's name says more.
void dropSpansCoveredByOthers(std::vector<SecretSpan>& spans, std::size_t rule);

// Sorted by begin, then rule; a span that begins inside the one before extends it and gives up its rule.
std::vector<SecretSpan> mergeSecretSpans(std::vector<SecretSpan> spans);

}  // namespace qv
