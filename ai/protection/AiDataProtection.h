#pragma once
// The AI data protection compiled once from the built-in rules and the user's enabled rules, then only
// read. Shared by every path that answers AI clients; its matchers hold the searched text, so every use of
// them is serialised by `mutex`.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ai/protection/AiProtectionRule.h"
#include "ai/redaction/SecretMatcher.h"
#include "core/base/Checked.h"
#include "core/base/Result.h"

namespace qv {

struct AiDataProtection {
  struct FieldName {
    std::u16string name;  // normalised
    std::size_t rule = 0;
  };
  // A secret matcher, or (for a literal rule) no matcher and the literal text.
  struct Matcher {
    std::size_t rule = 0;
    std::unique_ptr<SecretMatcher> matcher;
    std::u16string literal;
  };

  std::vector<AiProtectionRule> rules;  // the built-in rules first, then the user's enabled rules
  std::vector<FieldName> fieldNames;    // in rule order
  std::vector<Matcher> matchers;        // in rule order
  std::mutex mutex;

  std::size_t builtinCount() const;
  // The rule whose field names hold `name` after normalising, the first in rule order; a nested field's
  // path is also judged by its own name (its last step). Null for none.
  // Needs no lock: the table never changes.
  const AiProtectionRule* ruleForField(std::u16string_view name) const;
};

// The last step of a nested field's path: "Authorization" of "headers.Authorization", "token" of
// "items[2].token", "keys" of "keys[0]"; the name itself when it has no path.
std::u16string_view ownFieldName(std::u16string_view path);

// Refused with the sentence that names the first rule that cannot be used; nothing is compiled with the
// other rules alone.
Checked<std::shared_ptr<AiDataProtection>> compileAiDataProtection(
    const std::vector<AiProtectionRule>& userRules);

// The built-in rules alone, compiled on first use and kept; null when they cannot be compiled.
std::shared_ptr<AiDataProtection> builtinProtectionRules();

}  // namespace qv
