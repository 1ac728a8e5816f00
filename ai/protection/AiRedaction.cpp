#include "ai/protection/AiRedaction.h"

#include <algorithm>

#include "ai/redaction/SecretSpans.h"
#include "core/text/CaseText.h"
#include "core/text/DisplayText.h"

namespace qv {

namespace {

constexpr std::size_t kMinProtectedText = 3;
constexpr std::size_t kCutMarkerLength = 3;
constexpr std::u16string_view kEvidenceMarkerStart = u"[REDACTED:";

bool literalAt(std::u16string_view text, std::size_t at, std::u16string_view literal, bool matchCase) {
  for (std::size_t i = 0; i < literal.size(); ++i) {
    const char16_t a = text[at + i];
    const char16_t b = literal[i];
    if (matchCase ? a != b : toLowerUnit(a) != toLowerUnit(b)) return false;
  }
  return true;
}

void collectLiteralSpans(std::u16string_view text, std::u16string_view literal, bool matchCase,
                         std::size_t rule, std::vector<SecretSpan>& spans) {
  if (literal.empty()) return;
  std::size_t g = 0;
  while (g + literal.size() <= text.size()) {
    if (literalAt(text, g, literal, matchCase)) {
      spans.push_back({g, g + literal.size(), rule});
      g += literal.size();
    } else {
      ++g;
    }
  }
}

// The markers the evidence redaction wrote: "[REDACTED:" up to the first ']' after it.
std::vector<SecretSpan> evidenceMarkersIn(std::u16string_view text) {
  std::vector<SecretSpan> markers;
  for (std::size_t at = text.find(kEvidenceMarkerStart); at != std::u16string_view::npos;
       at = text.find(kEvidenceMarkerStart, at + 1)) {
    const std::size_t close = text.find(u']', at + kEvidenceMarkerStart.size());
    if (close != std::u16string_view::npos) markers.push_back({at, close + 1, 0});
  }
  return markers;
}

void dropSpansInsideMarkers(std::u16string_view text, std::vector<SecretSpan>& spans) {
  const std::vector<SecretSpan> markers = evidenceMarkersIn(text);
  if (markers.empty()) return;
  std::erase_if(spans, [&](const SecretSpan& span) {
    return std::any_of(markers.begin(), markers.end(), [&](const SecretSpan& marker) {
      return span.begin >= marker.begin && span.end <= marker.end;
    });
  });
}

}  // namespace

void ProtectionTally::add(const AiProtectionRule& rule) {
  for (Entry& entry : rules) {
    if (entry.id == rule.id) {
      ++entry.count;
      return;
    }
  }
  rules.push_back({rule.id, rule.name, 1});
}

std::u16string redactForAi(AiDataProtection& protection, std::u16string_view text, ProtectionTally* tally) {
  if (text.size() < kMinProtectedText) return std::u16string(text);
  std::vector<SecretSpan> spans;
  for (AiDataProtection::Matcher& entry : protection.matchers) {
    const AiProtectionRule& rule = protection.rules[entry.rule];
    if (!entry.matcher) {
      collectLiteralSpans(text, entry.literal, rule.matchCase, entry.rule, spans);
    } else if (!collectSecretSpans(*entry.matcher, text, entry.rule, spans)) {
      // A text that could not be checked never leaves: withheld whole.
      if (tally != nullptr) ++tally->withheldWhole;
      return rule.replacement;
    }
  }
  if (spans.empty()) return std::u16string(text);
  dropSpansInsideMarkers(text, spans);
  if (spans.empty()) return std::u16string(text);
  std::u16string masked(text);
  const std::vector<SecretSpan> merged = mergeSecretSpans(std::move(spans));
  for (auto span = merged.rbegin(); span != merged.rend(); ++span) {
    const AiProtectionRule& rule = protection.rules[span->rule];
    masked.replace(span->begin, span->end - span->begin, rule.replacement);
    if (tally != nullptr) tally->add(rule);
  }
  return masked;
}

std::u16string redactForAiLocked(AiDataProtection& protection, std::u16string_view text,
                                 ProtectionTally* tally) {
  std::lock_guard lock(protection.mutex);
  return redactForAi(protection, text, tally);
}

std::u16string protectTextForAi(AiDataProtection& protection, std::u16string_view text,
                                std::size_t maxLength) {
  if (text.empty()) return {};
  return cutTextAt(redactForAiLocked(protection, text), maxLength);
}

std::u16string cutTextAt(std::u16string_view text, std::size_t maxLength) {
  if (text.size() <= maxLength) return std::u16string(text);
  const std::size_t keep = maxLength < kCutMarkerLength + 1 ? maxLength : maxLength - kCutMarkerLength;
  return std::u16string(cutToLength(text, keep)) + u"...";
}

}  // namespace qv
