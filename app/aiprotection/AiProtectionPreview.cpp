/*
 * Shows what the rules would do to a sample text and names the rule kinds for the dialogs.
 */
#include "app/aiprotection/AiProtectionPreview.h"

#include <algorithm>

#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiRedaction.h"

namespace qv::app {

std::u16string previewAiProtection(const std::vector<AiProtectionRule>& rules, std::u16string_view sample) {
  std::vector<AiProtectionRule> enabled;
  // Disabled rules are left out before compiling, so a faulty one cannot spoil the preview.
  std::copy_if(rules.begin(), rules.end(), std::back_inserter(enabled),
               [](const AiProtectionRule& r) { return r.enabled; });
  auto protection = compileAiDataProtection(enabled);
  if (!protection) return u"(" + protection.problem() + u")";
  std::u16string masked = redactForAiLocked(**protection, sample);
  // Each line feed becomes a space, so "a\nb" reads "a b".
  std::replace(masked.begin(), masked.end(), u'\n', u' ');
  return masked;
}

std::u16string_view aiProtectionKindWords(AiProtectionRule::Kind kind) {
  switch (kind) {
    case AiProtectionRule::Kind::FieldNames:
      return u"Field names";
    case AiProtectionRule::Kind::Literal:
      return u"Literal text";
    case AiProtectionRule::Kind::ValuePattern:
      break;
  }
  // Reached by ValuePattern, the one kind that breaks out.
  return u"Value pattern (regex)";
}

}  // namespace qv::app
