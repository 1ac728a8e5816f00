#include "ai/protection/AiRedaction.h"

#include <algorithm>

#include "ai/protection/AiCallSecrets.h"
#include "ai/redaction/JsonSecretMembers.h"
#include "ai/redaction/RedactionRule.h"
#include "ai/redaction/RuleChecks.h"
#include "ai/redaction/SecretNames.h"
#include "ai/redaction/SecretSpans.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"

namespace qv {

namespace {

constexpr std::size_t kMinProtectedText = 3;
constexpr std::size_t kCutMarkerLength = 3;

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

namespace {

// The longest end of `text` that begins the literal without holding all of it.
void collectOpenLiteral(std::u16string_view text, std::u16string_view literal, bool matchCase,
                        std::size_t rule, std::vector<SecretSpan>& spans) {
  for (std::size_t k = std::min(literal.size() - 1, text.size()); k > 0; --k) {
    if (literalAt(text.substr(text.size() - k), 0, literal.substr(0, k), matchCase)) {
      spans.push_back({text.size() - k, text.size(), rule});
      return;
    }
  }
}

// Every span the rules find in `text`; with `cutAtEnd` also the secret the cut opened. A rule whose
// matcher fails gives no spans and is returned: the text is withheld whole by that rule.
const AiProtectionRule* collectRuleSpans(AiDataProtection& protection, std::u16string_view text,
                                         bool cutAtEnd, std::vector<SecretSpan>& spans) {
  for (AiDataProtection::Matcher& entry : protection.matchers) {
    const AiProtectionRule& rule = protection.rules[entry.rule];
    if (!entry.matcher) {
      collectLiteralSpans(text, entry.literal, rule.matchCase, entry.rule, spans);
      if (cutAtEnd && !entry.literal.empty())
        collectOpenLiteral(text, entry.literal, rule.matchCase, entry.rule, spans);
      continue;
    }
    if (!collectSecretSpans(*entry.matcher, text, entry.rule, spans) ||
        (cutAtEnd && !collectOpenSecretSpan(*entry.matcher, text, entry.rule, spans))) {
      spans.clear();
      return &rule;
    }
  }
  return nullptr;
}

// What replaces a masked value stands in the text as a value every rule takes whole, so that a text masked
// once is masked the same way again: "Authorization: Bearer ***" is read as a bearer credential already
// hidden, not as the credential "Bearer".
constexpr std::u16string_view kHiddenValue = u"maskedvalue00000000";

struct HiddenPiece {
  std::size_t begin = 0;  // in the text
  std::size_t end = 0;
  std::size_t hiddenBegin = 0;  // in the text with the pieces hidden
  std::size_t hiddenEnd = 0;
};

struct HiddenText {
  std::u16string text;
  std::vector<HiddenPiece> pieces;

  std::size_t toText(std::size_t at, bool isEnd) const {
    std::ptrdiff_t shift = 0;
    for (const HiddenPiece& piece : pieces) {
      if (at < piece.hiddenBegin || (isEnd && at == piece.hiddenBegin)) break;
      if (at < piece.hiddenEnd || (isEnd && at == piece.hiddenEnd)) return isEnd ? piece.end : piece.begin;
      shift = static_cast<std::ptrdiff_t>(piece.end) - static_cast<std::ptrdiff_t>(piece.hiddenEnd);
    }
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + shift);
  }
  bool insidePiece(const SecretSpan& span) const {
    return std::any_of(pieces.begin(), pieces.end(), [&span](const HiddenPiece& piece) {
      return span.begin >= piece.hiddenBegin && span.end <= piece.hiddenEnd;
    });
  }
};

// The replacements of the rules and the whole markers of the evidence redaction's built-in rules,
// longest first.
std::vector<std::u16string_view> replacementsOf(const AiDataProtection& protection) {
  std::vector<std::u16string_view> texts;
  for (const std::u16string& marker : builtinRedactionMarkers()) texts.push_back(marker);
  for (const AiProtectionRule& rule : protection.rules) {
    if (!rule.replacement.empty() &&
        std::find(texts.begin(), texts.end(), std::u16string_view(rule.replacement)) == texts.end())
      texts.push_back(rule.replacement);
  }
  std::sort(texts.begin(), texts.end(), [](auto a, auto b) { return a.size() > b.size(); });
  return texts;
}

HiddenText hideReplacements(const AiDataProtection& protection, std::u16string_view text) {
  HiddenText hidden;
  const std::vector<std::u16string_view> replacements = replacementsOf(protection);
  std::size_t copied = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto found = std::find_if(replacements.begin(), replacements.end(),
                                    [&](std::u16string_view r) { return text.substr(at).starts_with(r); });
    if (found == replacements.end()) {
      ++at;
      continue;
    }
    hidden.text.append(text.substr(copied, at - copied));
    HiddenPiece piece{at, at + found->size(), hidden.text.size(), hidden.text.size() + kHiddenValue.size()};
    hidden.text.append(kHiddenValue);
    hidden.pieces.push_back(piece);
    at += found->size();
    copied = at;
  }
  if (hidden.pieces.empty()) return hidden;
  hidden.text.append(text.substr(copied));
  return hidden;
}

std::size_t ruleIndexOf(const AiDataProtection& protection, const AiProtectionRule* rule) {
  return static_cast<std::size_t>(rule - protection.rules.data());
}

bool isSecretMemberName(const void* context, std::u16string_view name) {
  const auto& protection = *static_cast<const AiDataProtection*>(context);
  return protection.ruleForField(name) != nullptr || isSecretName(name);
}

// The rule that masks a JSON member's value by its name: a field rule, else the built-in field rule.
std::size_t memberRule(const AiDataProtection& protection, std::u16string_view name) {
  const AiProtectionRule* rule = protection.ruleForField(name);
  return rule != nullptr ? ruleIndexOf(protection, rule) : 0;
}

void collectJsonSpans(const AiDataProtection& protection, std::u16string_view text,
                      std::vector<SecretSpan>& spans) {
  if (text.find(u'"') == std::u16string_view::npos) return;
  const JsonSecretScan scan = scanJsonSecretMembers(text, isSecretMemberName, &protection);
  for (const JsonSecretValue& value : scan.values)
    spans.push_back({value.begin, value.end, memberRule(protection, value.name)});
}

// What the rule reading the text's structure found inside another rule's span is left to that rule.
void dropStructuredDuplicates(const AiDataProtection& protection, std::vector<SecretSpan>& spans) {
  for (std::size_t i = 0; i < protection.rules.size(); ++i) {
    const AiProtectionRule& rule = protection.rules[i];
    if (rule.builtin && ruleShortName(rule.id) == u"password-assignment") {
      dropSpansCoveredByOthers(spans, i);
      return;
    }
  }
}

}  // namespace

const AiProtectionRule* collectAiSecretSpans(AiDataProtection& protection, std::u16string_view text,
                                             bool cutAtEnd, std::vector<SecretSpan>& spans) {
  const HiddenText hidden = hideReplacements(protection, text);
  if (hidden.pieces.empty()) {
    if (const AiProtectionRule* failed = collectRuleSpans(protection, text, cutAtEnd, spans)) return failed;
    collectJsonSpans(protection, text, spans);
    dropStructuredDuplicates(protection, spans);
    return nullptr;
  }
  std::vector<SecretSpan> found;
  if (const AiProtectionRule* failed = collectRuleSpans(protection, hidden.text, cutAtEnd, found)) {
    spans.clear();
    return failed;
  }
  collectJsonSpans(protection, hidden.text, found);
  dropStructuredDuplicates(protection, found);
  for (const SecretSpan& span : found) {
    // A value hidden already is not masked again.
    if (hidden.insidePiece(span)) continue;
    spans.push_back({hidden.toText(span.begin, false), hidden.toText(span.end, true), span.rule});
  }
  return nullptr;
}

namespace {

// The text with `spans` (the rules' spans of it) and the secrets `secrets` knows masked, each
// replacement counted once in `tally`.
std::u16string maskCollected(AiDataProtection& protection, std::u16string_view text, bool cutAtEnd,
                             std::vector<SecretSpan> spans, AiCallSecrets* secrets, ProtectionTally* tally) {
  if (secrets != nullptr) {
    // What the rules find here is kept too, for the other strings of the answer; not what a cut left
    // open, which may be a name the cut took for the start of a value.
    if (!cutAtEnd)
      for (const SecretSpan& span : spans)
        secrets->add(text.substr(span.begin, span.end - span.begin), span.rule);
    secrets->collectSpans(text, spans);
  }
  if (spans.empty()) return std::u16string(text);
  const std::vector<SecretSpan> merged = mergeSecretSpans(std::move(spans));
  std::u16string out;
  std::size_t copied = 0;
  for (const SecretSpan& span : merged) {
    out.append(text.substr(copied, span.begin - copied)).append(protection.rules[span.rule].replacement);
    copied = span.end;
  }
  out.append(text.substr(copied));
  if (tally != nullptr) {
    for (const SecretSpan& span : merged) {
      const std::u16string_view shown = text.substr(span.begin, span.end - span.begin);
      if (secrets == nullptr || secrets->countOnce(shown)) tally->add(protection.rules[span.rule]);
    }
  }
  return out;
}

}  // namespace

std::u16string maskForAi(AiDataProtection& protection, std::u16string_view text, bool cutAtEnd,
                         AiCallSecrets* secrets, ProtectionTally* tally) {
  if (text.size() < kMinProtectedText) return std::u16string(text);
  std::vector<SecretSpan> spans;
  if (const AiProtectionRule* failed = collectAiSecretSpans(protection, text, cutAtEnd, spans)) {
    // A text that could not be checked never leaves: withheld whole.
    if (tally != nullptr) ++tally->withheldWhole;
    return failed->replacement;
  }
  return maskCollected(protection, text, cutAtEnd, std::move(spans), secrets, tally);
}

std::u16string maskLearnedForAi(AiDataProtection& protection, std::u16string_view text,
                                std::vector<SecretSpan> spans, AiCallSecrets& secrets,
                                ProtectionTally* tally) {
  if (text.size() < kMinProtectedText) return std::u16string(text);
  return maskCollected(protection, text, false, std::move(spans), &secrets, tally);
}

namespace {

std::u16string maskSpans(AiDataProtection& protection, std::u16string_view text, bool cutAtEnd,
                         ProtectionTally* tally) {
  return maskForAi(protection, text, cutAtEnd, nullptr, tally);
}

}  // namespace

std::u16string redactForAi(AiDataProtection& protection, std::u16string_view text, ProtectionTally* tally) {
  return maskSpans(protection, text, false, tally);
}

std::u16string redactCutForAi(AiDataProtection& protection, std::u16string_view text,
                              ProtectionTally* tally) {
  return maskSpans(protection, text, true, tally);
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
