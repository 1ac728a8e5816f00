#pragma once
// Readers of the members of a profile's JSON objects. Each looks a member up by exact name (the first
// occurrence counts), reports a value of the wrong kind as an error at the member's path and otherwise
// gives nothing, so that the caller keeps its default.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/profile/FormatDefinition.h"
#include "formats/profile/FormatDiagnostic.h"
#include "formats/profile/JsonValue.h"

namespace qv {

// "{objectPath}.{name}", or the name alone at the top level.
std::u16string memberPath(std::u16string_view objectPath, std::u16string_view name);

void addFormatError(FormatDiagnostics& list, std::u16string path, std::u16string message);

// The text, or the empty text when the member is absent or no string ("\"{}\" is required" when
// `required` and absent, "\"{}\" must be text" when of another kind).
std::u16string readTextMember(FormatDiagnostics& list, const JsonValue& object, std::u16string_view name,
                              std::u16string_view path, bool required);
std::optional<bool> readBoolMember(FormatDiagnostics& list, const JsonValue& object, std::u16string_view name,
                                   std::u16string_view path);
std::optional<std::int64_t> readWholeNumberMember(FormatDiagnostics& list, const JsonValue& object,
                                                  std::u16string_view name, std::u16string_view path);
// A string is a list of one; the strings of an array in order.
std::vector<std::u16string> readTextList(FormatDiagnostics& list, const JsonValue& object,
                                         std::u16string_view name, std::u16string_view path);
// The (member name, text) pairs of an object member, in order.
TextPairs readTextMapMember(FormatDiagnostics& list, const JsonValue& object, std::u16string_view name,
                            std::u16string_view path);
// A text is a pattern on "$record"; an object gives `field`, `pattern` and, when allowed, `predicate`.
std::optional<PatternSource> readPatternSource(FormatDiagnostics& list, const JsonValue& object,
                                               std::u16string_view name, std::u16string_view path,
                                               bool allowPredicate);
// A warning "Unknown setting \"{}\" - ignored" for each member not in `allowed`, in document order.
void reportUnknownSettings(FormatDiagnostics& list, const JsonValue& object,
                           std::span<const std::u16string_view> allowed, std::u16string_view path);

// The text of a member, or the empty text when absent or no string; reports nothing.
std::u16string optionalTextMember(const JsonValue& object, std::u16string_view name);

}  // namespace qv
