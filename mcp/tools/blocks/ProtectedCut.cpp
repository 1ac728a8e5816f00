#include "mcp/tools/blocks/ProtectedCut.h"

#include <mutex>

#include "ai/protection/AiDataProtection.h"
#include "ai/redaction/SecretNames.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {

namespace {

// Masking reads this far past what is kept, so that a secret running over the cut is still seen whole,
// without running every rule over a record of megabytes for a few kilobytes of it.
constexpr std::size_t kMaskedBeyondCut = 65'536;

thread_local std::shared_ptr<AnswerProtection> tCallProtection;

std::shared_ptr<AnswerProtection> currentAnswer() {
  if (tCallProtection) return tCallProtection;
  // Outside a tool call each text stands alone, with the built-in rules.
  return makeAnswerProtection(builtinProtectionRules());
}

std::u16string masked(std::u16string_view text, bool cutAtEnd) {
  const std::shared_ptr<AnswerProtection> answer = currentAnswer();
  // No rules that compile: the answer is withheld later, as every answer is without protection.
  if (!answer->rules) return std::u16string(text);
  std::lock_guard lock(answer->rules->mutex);
  // A text the rules cannot finish is withheld whole below, as the same rule fails there.
  answer->secrets.learn(*answer->rules, text);
  return maskForAi(*answer->rules, text, cutAtEnd, &answer->secrets, &answer->tally);
}

}  // namespace

std::shared_ptr<AnswerProtection> makeAnswerProtection(std::shared_ptr<AiDataProtection> rules) {
  auto answer = std::make_shared<AnswerProtection>();
  answer->rules = std::move(rules);
  return answer;
}

std::u16string keepBuiltEnd(std::u16string text, std::size_t ownEnd) {
  // Outside a tool call nothing masks the answer as a whole: the text goes as it is.
  if (tCallProtection && ownEnd < text.size()) tCallProtection->builtEnds.emplace_back(text, ownEnd);
  return text;
}

AnswerProtectionScope::AnswerProtectionScope(std::shared_ptr<AiDataProtection> protection)
    : AnswerProtectionScope(makeAnswerProtection(std::move(protection))) {}

AnswerProtectionScope::AnswerProtectionScope(std::shared_ptr<AnswerProtection> answer)
    : previous_(std::move(tCallProtection)) {
  if (!answer->rules) answer->rules = builtinProtectionRules();
  tCallProtection = std::move(answer);
}

AnswerProtectionScope::~AnswerProtectionScope() {
  tCallProtection = std::move(previous_);
}

std::u16string protectedPrefix(std::u16string_view text, std::size_t byteBudget, bool& shortened,
                               bool cutBefore) {
  // A UTF-8 byte budget never keeps more UTF-16 units than it has bytes.
  const std::size_t seen = byteBudget + kMaskedBeyondCut;
  const bool longer = text.size() > seen;
  // A cut its maker marked with an ellipsis (an excerpt kept for a record that could not be read): the
  // secret the cut left open ends before the mark.
  const bool marked = cutBefore && !longer && !text.empty() && text.back() == kEllipsis;
  const std::u16string safe =
      marked ? protectedExcerpt(text) : masked(longer ? text.substr(0, seen) : text, cutBefore || longer);
  std::u16string kept = prefixWithinUtf8Bytes(safe, byteBudget, shortened);
  shortened = shortened || longer;
  return kept;
}

std::u16string protectedCutEnd(std::u16string_view text) {
  return masked(text, true);
}

std::u16string protectedExcerpt(std::u16string_view excerpt) {
  const bool cut = !excerpt.empty() && excerpt.back() == kEllipsis;
  if (!cut) return masked(excerpt, false);
  return masked(excerpt.substr(0, excerpt.size() - 1), true) + kEllipsis;
}

std::u16string protectedMatchText(std::u16string_view matchText, std::u16string_view preview,
                                  std::u16string_view maskedPreview) {
  if (matchText.empty() || preview.find(matchText) == std::u16string_view::npos ||
      maskedPreview.find(matchText) != std::u16string_view::npos) {
    return std::u16string(matchText);
  }
  const std::shared_ptr<AnswerProtection> answer = currentAnswer();
  if (!answer->rules || answer->rules->rules.empty()) return std::u16string(matchText);
  return answer->rules->rules.front().replacement;
}

void noteSourceText(std::u16string_view text) {
  const std::shared_ptr<AnswerProtection> answer = tCallProtection;
  if (!answer || !answer->rules || text.empty()) return;
  std::lock_guard lock(answer->rules->mutex);
  answer->secrets.learn(*answer->rules, text.substr(0, std::min(text.size(), kMaskedBeyondCut)));
}

void noteNamedValue(std::u16string_view name, std::u16string_view value) {
  const std::shared_ptr<AnswerProtection> answer = tCallProtection;
  // A header row's values are the names themselves.
  if (!answer || !answer->rules || value.empty() || value == name) return;
  const AiProtectionRule* rule = answer->rules->ruleForField(name);
  if (rule == nullptr && !isSecretName(name)) return;
  std::lock_guard lock(answer->rules->mutex);
  // The built-in field rule comes first among the rules.
  answer->secrets.add(value,
                      rule != nullptr ? static_cast<std::size_t>(rule - answer->rules->rules.data()) : 0);
}

}  // namespace qv::mcp
