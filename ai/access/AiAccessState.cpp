/*
 * Renders an access state as a full policy text, a short id hashed from that text, and a readable
 * one-line summary. The id depends only on the items aiAccessPolicyText adds, so times, window
 * labels and open-file counts do not affect it. Adding, renaming or reordering an item there
 * changes the ids of otherwise equal states.
 */
#include "ai/access/AiAccessState.h"

#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiProtectionRulesFile.h"
#include "core/base/Format.h"
#include "core/ids/Sha256.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::size_t kPolicyIdDigits = 16;

// Every value carries its length, so no value can pass for another item.
void addItem(std::u16string& text, std::u16string_view key, std::u16string_view value) {
  // The key "path" with the value "/var/log" gives a new line and "path=8:/var/log". The length
  // counts UTF-16 units, so a line break inside a value cannot start a false item.
  text += format(u"\n{}={}:", key, value.size());
  text += value;
}

void addFlag(std::u16string& text, std::u16string_view key, bool on) {
  addItem(text, key, on ? u"1" : u"0");
}

}  // namespace

std::u16string aiAccessPolicyText(const AiAccessState& state) {
  std::u16string text = u"varnek.aiAccessPolicy/1";
  addFlag(text, u"aiAccess", state.aiAccess);
  addFlag(text, u"safeMode", state.safeMode);
  // In normal output mode the persistence mode is left out, so a change to it alone keeps the same
  // id.
  if (state.outputMode != u"normal") addItem(text, u"persistence", state.persistenceMode);
  addFlag(text, u"httpEnabled", state.httpEnabled);
  addFlag(text, u"httpOnNetwork", state.httpOnNetwork);
  addFlag(text, u"extended", state.extended);
  // Only the fact of being blocked counts; the wording of the message does not change the id.
  addFlag(text, u"rulesBlocked", !state.rulesBlocked.empty());
  // Disabled rules are written too, and list order matters: the same rules in another order give
  // another id.
  for (const AiAccessRule& rule : state.rules) {
    addItem(text, u"rule", rule.id);
    addItem(text, u"path", rule.path);
    addFlag(text, u"enabled", rule.enabled);
    addFlag(text, u"deny", rule.deny);
    addItem(text, u"selector", aiAccessKindText(rule.kind));
    addFlag(text, u"recursive", rule.recursive);
    addItem(text, u"masks", joinWithSemicolons(rule.masks));
  }
  for (const auto& [name, on] : state.consents) addFlag(text, u"consent:" + name, on);
  if (state.dataProtection == nullptr) {
    // Unusable protection gets its own item, because an empty rule list adds nothing and the two
    // states would otherwise share an id.
    addItem(text, u"protection", u"unusable");
    return text;
  }
  for (const AiProtectionRule& rule : state.dataProtection->rules) {
    addItem(text, u"protect", rule.id);
    addItem(text, u"kind", aiProtectionKindWord(rule.kind));
    addItem(text, u"pattern", rule.pattern);
    addItem(text, u"replacement", rule.replacement);
    addFlag(text, u"matchCase", rule.matchCase);
    addFlag(text, u"enabled", rule.enabled);
  }
  return text;
}

std::u16string aiAccessPolicyId(const AiAccessState& state) {
  const std::string bytes = utf16ToUtf8(aiAccessPolicyText(state));
  const std::u16string hex =
      sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  // A result too short to cut gives an empty id, never a shortened one. Otherwise the first 16 of
  // the 64 SHA-256 digits are kept, which is 64 bits.
  if (hex.size() < kPolicyIdDigits) return {};
  return u"ap-" + hex.substr(0, kPolicyIdDigits);
}

std::u16string summarizeAiAccess(const AiAccessState& state) {
  std::u16string line = format(u"AI access {}; transports stdio", state.aiAccess ? u"on" : u"off");
  if (state.httpEnabled) line += state.httpOnNetwork ? u", HTTP (network)" : u", HTTP (this computer)";
  line += u"; rules ";
  if (!state.rulesBlocked.empty()) {
    line += u"blocked";
  } else {
    std::u16string enabled;
    // Disabled rules are skipped, so "none" can also mean that rules exist but all are switched
    // off.
    for (const AiAccessRule& rule : state.rules) {
      if (!rule.enabled) continue;
      if (!enabled.empty()) enabled += u", ";
      enabled += format(u"{}{}{}", rule.id, rule.deny ? u" deny " : u" allow ", aiAccessKindText(rule.kind));
    }
    line += enabled.empty() ? u"none" : enabled;
  }
  std::u16string consents;
  for (const auto& [name, on] : state.consents) {
    if (!on) continue;
    if (!consents.empty()) consents += u", ";
    consents += name;
  }
  line += u"; consents " + (consents.empty() ? std::u16string(u"none") : consents);
  if (state.dataProtection != nullptr) {
    // The subtraction is unsigned, so builtinCount() must not exceed the list size. With 12 rules,
    // 9 of them built in, the line reports 3, whether those are enabled or not.
    const std::size_t userRules = state.dataProtection->rules.size() - state.dataProtection->builtinCount();
    line += format(u"; protection {} rule(s) of the user's + built-in", userRules);
  } else {
    line += u"; protection rules unusable";
  }
  if (state.outputMode != u"normal") line += u"; Forensic Mode (" + state.persistenceMode + u")";
  return line;
}

}  // namespace qv
