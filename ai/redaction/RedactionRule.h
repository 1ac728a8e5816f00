#pragma once
// One redaction rule of evidence packages and saved results: a pattern whose matches are replaced by a
// marker naming the rule (never the secret's length) or by a fixed text, for every source or only some.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"

namespace qv {

struct RedactionRule {
  enum class Replacement : std::uint8_t { Marker = 0, Fixed = 1 };
  enum class Scope : std::uint8_t { Global = 0, Format = 1, Source = 2 };

  std::u16string id;  // built-in rules carry "builtin:" and a short name
  std::u16string name;
  std::int32_t version = 1;
  std::u16string pattern;  // a group named "secret" marks what is replaced, else the whole match
  bool matchCase = false;
  Replacement replacement = Replacement::Marker;
  std::u16string text;  // the fixed replacement
  bool enabled = true;
  Scope scope = Scope::Global;
  std::u16string scopeValue;  // the format id, or the path or wildcard
  bool builtin = false;

  // Global always; a format scope by the format id ignoring case; a source scope by the whole path, or
  // through a wildcard by the whole path or the file name.
  bool appliesTo(std::u16string_view formatId, std::u16string_view path) const;
};

// The eleven rules every set holds first, built once.
const std::vector<RedactionRule>& builtinEvidenceRules();

// Whether the rule can be used; a refusal names its first problem as one sentence. The pattern is
// compiled.
Checked<void> checkRedactionRule(const RedactionRule& rule);

// What replaces the rule's spans: the fixed text, or "[REDACTED:" with the short id and "]".
std::u16string redactionMarker(const RedactionRule& rule);

// Exactly the marker of a built-in rule or of a line withheld whole. A log line's own "[REDACTED:" is
// ordinary text: only a marker that carries nothing but a built-in rule's id can be taken as one.
bool isRedactionMarker(std::u16string_view text);
// The markers isRedactionMarker takes.
const std::vector<std::u16string>& builtinRedactionMarkers();

}  // namespace qv
