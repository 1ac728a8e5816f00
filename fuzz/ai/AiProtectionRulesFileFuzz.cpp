// Reads arbitrary bytes as the user's AI data protection rules file and checks what must hold of every
// answer: a refusal carries one sentence; rules read pass the rule check, have distinct ids, compile
// into a protection, and are written and read back unchanged.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiProtectionRulesFile.h"
#include "core/text/utf/Utf.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  auto rules = qv::readAiProtectionRulesFile(text);
  if (!rules) {
    require(!rules.problem().empty());
    return 0;
  }
  require(rules->size() <= qv::kMaxAiProtectionRules);
  std::set<std::u16string> ids;
  for (const qv::AiProtectionRule& rule : *rules) {
    require(!rule.builtin && qv::checkAiProtectionRule(rule).hasValue());
    require(ids.insert(rule.id).second);
  }
  require(static_cast<bool>(qv::compileAiDataProtection(*rules)));
  auto again = qv::readAiProtectionRulesFile(qv::writeAiProtectionRulesText(*rules));
  require(again && again->size() == rules->size());
  for (std::size_t i = 0; i < rules->size(); ++i) {
    const qv::AiProtectionRule& a = (*rules)[i];
    const qv::AiProtectionRule& b = (*again)[i];
    require(a.id == b.id && a.name == b.name && a.kind == b.kind && a.pattern == b.pattern &&
            a.replacement == b.replacement && a.matchCase == b.matchCase && a.enabled == b.enabled);
  }
  return 0;
}
