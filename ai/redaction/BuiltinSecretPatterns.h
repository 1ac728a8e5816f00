#pragma once
// The secret patterns the program always applies. The redaction of evidence and saved results and the
// masking of what AI clients see draw on this one table, so the two can never disagree on a pattern.

#include <span>
#include <string>
#include <string_view>

#include "ai/redaction/RuleChecks.h"

namespace qv {

struct BuiltinSecretPattern {
  std::u16string_view shortName;  // the id after "builtin:"
  std::u16string_view name;
  std::u16string_view pattern;
  bool matchCase = false;
};

// authorization-header ... cookie-header, in the order both rule lists use.
std::span<const BuiltinSecretPattern> builtinSecretPatterns();

// The field names whose values are secrets, whatever they hold.
inline constexpr std::u16string_view kBuiltinSecretFieldNames =
    u"password; passwd; pwd; passphrase; secret; client_secret; app_secret; api_secret; token; access_token; "
    u"refresh_token; id_token; auth_token; session_token; csrf_token; xsrf_token; api_key; apikey; "
    u"x-api-key; "
    u"subscription_key; access_key; secret_key; private_key; authorization; proxy-authorization; cookie; "
    u"set-cookie; connection_string_password";

// A private key block from its opening marker: across lines up to the closing marker or the end of the
// text, or (the line form) within one line.
inline constexpr std::u16string_view kPrivateKeyShortName = u"private-key";
inline constexpr std::u16string_view kPrivateKeyRuleName = u"Private key blocks";
// A parser may drop the dashes around a marker, so the markers are found with or without them.
inline constexpr std::u16string_view kPrivateKeyBlockPattern =
    uR"re(\bBEGIN [A-Z0-9 ]*PRIVATE KEY\b-*(?<secret>[\s\S]*?)(?=-*END [A-Z0-9 ]*PRIVATE KEY\b|\z))re";
inline constexpr std::u16string_view kPrivateKeyLinePattern =
    uR"re(\bBEGIN [A-Z0-9 ]*PRIVATE KEY\b-*(?<secret>[^\r\n-][^\r\n]*?)(?=-*END [A-Z0-9 ]*PRIVATE KEY\b|[\r\n]|\z))re";

inline constexpr BuiltinSecretPattern kPrivateKeyBlock{kPrivateKeyShortName, kPrivateKeyRuleName,
                                                       kPrivateKeyBlockPattern, true};
inline constexpr BuiltinSecretPattern kPrivateKeyLine{kPrivateKeyShortName, kPrivateKeyRuleName,
                                                      kPrivateKeyLinePattern, true};

// A built-in rule of either rule list: "builtin:" and the short name, the entry's name, pattern and match
// case; every other field keeps the rule's default.
template <typename Rule>
Rule builtinRuleFrom(const BuiltinSecretPattern& entry) {
  Rule rule;
  rule.id = std::u16string(kBuiltinRuleIdPrefix) + std::u16string(entry.shortName);
  rule.name = entry.name;
  rule.pattern = entry.pattern;
  rule.matchCase = entry.matchCase;
  rule.builtin = true;
  return rule;
}

}  // namespace qv
