// Reads arbitrary bytes as a user's redaction rules file and checks what must hold of every answer: a
// refusal carries one sentence, and every rule read passes the rule check and compiles into a set that
// redacts its own pattern text without failing in any other way than by an answer.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "ai/redaction/RedactionSet.h"
#include "core/text/utf/Utf.h"
#include "evidence/redactionrules/RedactionRulesFile.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  auto rules = qv::readRedactionRulesFile(text);
  if (!rules) {
    require(!rules.problem().empty());
    return 0;
  }
  require(rules->size() <= 100);
  std::set<std::u16string> ids;
  for (const qv::RedactionRule& rule : *rules) {
    require(!rule.builtin && qv::checkRedactionRule(rule).hasValue());
    require(ids.insert(rule.id).second);
  }
  auto set = qv::compileRedactionRules(*rules, u"builtin:text", u"/var/log/app.log");
  require(static_cast<bool>(set));
  for (const qv::RedactionRule& rule : *rules) {
    std::u16string line = rule.pattern;
    set->redactLine(line);
  }
  return 0;
}
