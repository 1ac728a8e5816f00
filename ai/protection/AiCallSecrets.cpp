#include "ai/protection/AiCallSecrets.h"

#include <algorithm>

#include "ai/protection/AiRedaction.h"
#include "ai/redaction/JsonSecretMembers.h"
#include "ai/redaction/RedactionRule.h"
#include "ai/redaction/SecretNames.h"
#include "core/json/JsonEscape.h"
#include "core/text/find/CaseText.h"

namespace qv {

namespace {

// JSON texts inside strings inside strings are read; deeper ones are masked by what the rules see.
constexpr int kMaxInnerDepth = 3;

bool isMarkerText(const AiDataProtection& protection, std::u16string_view value) {
  if (isRedactionMarker(value)) return true;
  return std::any_of(protection.rules.begin(), protection.rules.end(),
                     [value](const AiProtectionRule& rule) { return value == rule.replacement; });
}

std::u16string_view trimmed(std::u16string_view text) {
  const auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool AiCallSecrets::learn(AiDataProtection& protection, std::u16string_view text,
                          std::vector<SecretSpan>* ruleSpans) {
  return learnAt(protection, text, 0, ruleSpans);
}

bool AiCallSecrets::learnAt(AiDataProtection& protection, std::u16string_view text, int depth,
                            std::vector<SecretSpan>* ruleSpans) {
  std::vector<SecretSpan> spans;
  if (collectAiSecretSpans(protection, text, false, spans) != nullptr) return false;
  if (ruleSpans != nullptr) *ruleSpans = spans;
  std::u16string blanked;
  for (const SecretSpan& span : spans) {
    const std::u16string_view value = text.substr(span.begin, span.end - span.begin);
    // An array or object under a secret name is kept by its scalars below, not by its punctuation.
    if (value.starts_with(u'[') || value.starts_with(u'{') || isMarkerText(protection, value)) continue;
    add(value, span.rule);
    if (blanked.empty()) blanked = toLowerAscii(text);
    std::fill(blanked.begin() + static_cast<std::ptrdiff_t>(span.begin),
              blanked.begin() + static_cast<std::ptrdiff_t>(span.end), u'\0');
  }
  if (text.find(u'"') == std::u16string_view::npos) {
    keepSource(text, std::move(blanked));
    return true;
  }
  const JsonSecretScan scan = scanJsonSecretMembers(
      text,
      [](const void* context, std::u16string_view name) {
        return static_cast<const AiDataProtection*>(context)->ruleForField(name) != nullptr ||
               isSecretName(name);
      },
      &protection);
  for (const JsonSecretValue& value : scan.values) {
    for (const std::u16string& scalar : value.scalars) {
      if (isMarkerText(protection, scalar)) continue;
      add(scalar, 0);
      const std::u16string folded = toLowerAscii(scalar);
      if (folded.empty()) continue;
      if (blanked.empty()) blanked = toLowerAscii(text);
      for (std::size_t at = blanked.find(folded); at != std::u16string::npos; at = blanked.find(folded, at))
        std::fill_n(blanked.begin() + static_cast<std::ptrdiff_t>(at), folded.size(), u'\0');
    }
  }
  keepSource(text, std::move(blanked));
  if (depth >= kMaxInnerDepth) return true;
  for (const std::u16string& inner : scan.innerTexts)
    if (!learnAt(protection, inner, depth + 1, nullptr)) return false;
  return true;
}

void AiCallSecrets::keepSource(std::u16string_view text, std::u16string blanked) {
  // A text without secrets holds no piece of one.
  if (blanked.empty() || sourceUnits_ + text.size() > kMaxSourceUnits) return;
  sourceUnits_ += text.size();
  sources_.push_back({toLowerAscii(text), std::move(blanked)});
}

void AiCallSecrets::add(std::u16string_view value, std::size_t rule) {
  value = trimmed(value);
  if (value.size() < kMinKnownUnits || !values_.insert(std::u16string(value)).second) return;
  addOne(std::u16string(value), rule);
  // A value written into a JSON string shows escaped; one over several lines may come back a line at a
  // time or joined otherwise (the fragments of each line are kept by addOne).
  std::u16string escaped;
  json::appendEscapedUtf16(escaped, value, json::kStoredTextEscapes);
  if (escaped != value) addOne(std::move(escaped), rule);
  const std::u16string unescaped = unescapeJsonBody(value);
  if (unescaped != value) addOne(unescaped, rule);
}

void AiCallSecrets::addOne(std::u16string value, std::size_t rule) {
  std::size_t lineStart = 0;
  while (lineStart <= value.size()) {
    std::size_t lineEnd = value.find_first_of(u"\r\n", lineStart);
    if (lineEnd == std::u16string::npos) lineEnd = value.size();
    const std::u16string_view line =
        trimmed(std::u16string_view(value).substr(lineStart, lineEnd - lineStart));
    if (line.size() >= kFragmentUnits) {
      // Kept in lower case: a mapping or a format may change the letter case of what it shows.
      const std::u16string folded = toLowerAscii(line);
      for (std::size_t at = 0; at + kFragmentUnits <= folded.size(); ++at)
        grams_.emplace(folded.substr(at, kFragmentUnits), rule);
    } else if (line.size() >= kMinKnownUnits) {
      shortValues_.emplace_back(toLowerAscii(line), rule);
    }
    lineStart = lineEnd + 1;
  }
}

void AiCallSecrets::collectSpans(std::u16string_view text, std::vector<SecretSpan>& spans) const {
  if (empty() || text.empty()) return;
  const std::u16string folded = toLowerAscii(text);
  if (!grams_.empty() && folded.size() >= kFragmentUnits) {
    std::u16string gram;
    for (std::size_t at = 0; at + kFragmentUnits <= folded.size(); ++at) {
      gram.assign(std::u16string_view(folded).substr(at, kFragmentUnits));
      if (const auto found = grams_.find(gram); found != grams_.end())
        spans.push_back({at, at + kFragmentUnits, found->second});
    }
  }
  for (const auto& [value, rule] : shortValues_) {
    for (std::size_t at = folded.find(value); at != std::u16string::npos; at = folded.find(value, at + 1))
      spans.push_back({at, at + value.size(), rule});
  }
  // A short text that stands in the read texts only where a secret does is a piece of it, cut out by
  // position or by a pattern: masked whole.
  if (folded.size() >= kMinPieceUnits && folded.size() < kFragmentUnits && !sources_.empty()) {
    bool inside = false;
    for (const Source& source : sources_) {
      if (source.blanked.find(folded) != std::u16string::npos) return;
      inside = inside || source.text.find(folded) != std::u16string::npos;
    }
    if (inside) spans.push_back({0, text.size(), 0});
  }
}

bool AiCallSecrets::countOnce(std::u16string_view span) {
  const std::u16string text(trimmed(span));
  if (counted_.contains(text)) return false;
  // A fragment of a secret counted already is that secret again.
  for (const std::u16string& known : counted_)
    if (known.find(text) != std::u16string::npos || text.find(known) != std::u16string::npos) return false;
  counted_.insert(text);
  return true;
}

}  // namespace qv
