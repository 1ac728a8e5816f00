#pragma once
// Semantic roles give fields a meaning independent of their names; level words map severity texts to
// syslog severities.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

enum class SemanticRole : std::uint8_t {
  None = 0,
  Timestamp = 1,
  Severity = 2,
  Message = 3,
  Host = 4,
  Process = 5,
  Thread = 6,
  Logger = 7,
  Source = 8,
  Destination = 9,
  Correlation = 10,
  Duration = 11,
  Status = 12,
  Method = 13,
  Url = 14,
  Stream = 15,
  User = 16,
  Exception = 17,
};

inline constexpr std::uint8_t kSemanticRoleCount = 17;

// Equality ignoring case: ASCII folds A-Z, other units compare by their simple lower-case forms.
bool sameWordNoCase(std::u16string_view a, std::u16string_view b);

std::optional<SemanticRole> parseSemanticRole(std::u16string_view text);
// Empty for None and for any value outside the table.
std::u16string_view semanticRoleKey(SemanticRole role);

// The role whose list of customary field names holds `name` (ignoring case); None otherwise.
SemanticRole roleFromFieldName(std::u16string_view name);

// Syslog severity (0 emergency .. 7 debug) of a level word; the whole text must be the word.
std::optional<double> severityFromWord(std::u16string_view text);

}  // namespace qv
