#include "ai/redaction/SecretSpans.h"

#include <algorithm>
#include <string>

namespace qv {

namespace {

// Texts that would close a value the cut left open: the quotes, brackets and ends the rules wait for, and
// runs of a character every token shape takes, long enough for the longest minimum length (36).
const std::vector<std::u16string>& closingTexts() {
  static const std::vector<std::u16string> texts = [] {
    std::vector<std::u16string> list = {u"",  u"\"", u"'", u"\\\"", u"<", u"@",  u"]",
                                        u")", u"}",  u">", u";",    u",", u"\n", u"00000000.00000000."};
    for (std::size_t n = 1; n <= 40; ++n) list.push_back(std::u16string(n, u'0') + u" ");
    return list;
  }();
  return texts;
}

// At most this many places where a match runs into the end are tried per rule (each try is one search per
// closing text); a further one is masked from its start.
constexpr std::size_t kMaxCutShortTries = 16;

}  // namespace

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

Status collectOpenSecretSpan(SecretMatcher& matcher, std::u16string_view text, std::size_t rule,
                             std::vector<SecretSpan>& spans) {
  const std::size_t n = text.size();
  std::size_t from = 0;
  for (std::size_t tries = 0; from < n; ++tries) {
    matcher.setText(text);
    auto open = matcher.cutShortFrom(from);
    if (!open) return open.error();
    if (!*open) return {};
    const std::size_t start = **open;
    if (tries == kMaxCutShortTries) {
      // Past the bound nothing is left unchecked: the rest from this match on is masked.
      spans.push_back({start, n, rule});
      return {};
    }
    std::size_t secretBegin = n;
    std::u16string closed;
    for (const std::u16string& closing : closingTexts()) {
      closed.assign(text).append(closing);
      matcher.setText(closed);
      for (std::size_t p = start; p < n;) {
        auto found = matcher.findFrom(p);
        if (!found) return found.error();
        if (!found->found || found->begin >= n) break;
        // The closing text was needed (the match runs into it) or the secret runs to the cut.
        const bool opened = found->end > n || found->secretEnd >= n;
        if (opened && found->secretBegin < n && found->secretEnd > found->secretBegin)
          secretBegin = std::min(secretBegin, found->secretBegin);
        p = std::max(p + 1, found->end);
      }
    }
    if (secretBegin < n) {
      spans.push_back({secretBegin, n, rule});
      return {};
    }
    from = start + 1;
  }
  return {};
}

void dropSpansCoveredByOthers(std::vector<SecretSpan>& spans, std::size_t rule) {
  std::vector<SecretSpan> others;
  for (const SecretSpan& span : spans)
    if (span.rule != rule) others.push_back(span);
  if (others.empty() || others.size() == spans.size()) return;
  std::erase_if(spans, [&](const SecretSpan& span) {
    return span.rule == rule && std::any_of(others.begin(), others.end(), [&span](const SecretSpan& other) {
             return other.begin <= span.begin && span.end <= other.end;
           });
  });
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
