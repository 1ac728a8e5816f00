#include "ai/redaction/SecretSpans.h"

#include <algorithm>

namespace qv {

Status collectSecretSpans(SecretMatcher& matcher, std::u16string_view text, std::size_t rule,
                          std::vector<SecretSpan>& spans) {
  matcher.setText(text);
  std::size_t p = 0;
  while (p <= text.size()) {
    auto found = matcher.findFrom(p);
    if (!found) return found.error();
    if (!found->found) break;
    if (found->secretEnd > found->secretBegin) spans.push_back({found->secretBegin, found->secretEnd, rule});
    p = std::max(p + 1, found->end);
  }
  return {};
}

std::vector<SecretSpan> mergeSecretSpans(std::vector<SecretSpan> spans) {
  std::sort(spans.begin(), spans.end(), [](const SecretSpan& a, const SecretSpan& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.rule < b.rule;
  });
  std::vector<SecretSpan> merged;
  for (const SecretSpan& span : spans) {
    if (!merged.empty() && span.begin < merged.back().end) {
      merged.back().end = std::max(merged.back().end, span.end);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

}  // namespace qv
