#pragma once
// The key texts of a profile file's enumerations, compared exactly: field types, framing kinds, escape
// kinds and highlight classes.

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/families/DelimiterSpec.h"
#include "formats/profile/FormatDefinition.h"

namespace qv {

// The profile file schema this build reads and writes.
inline constexpr std::int64_t kProfileSchemaVersion = 1;

std::optional<FieldType> parseFieldType(std::u16string_view key);
// "text" for a code outside the table.
std::u16string_view fieldTypeName(FieldType type);

std::optional<FramingKind> parseFramingKind(std::u16string_view key);
// "line" for a code outside the table.
std::u16string_view framingKindName(FramingKind kind);

std::optional<EscapeMode> parseEscapeMode(std::u16string_view key);
std::u16string_view escapeModeName(EscapeMode mode);

// The eight classes; None has no key.
std::optional<HighlightClass> parseHighlightClass(std::u16string_view key);
// "timestamp" for a code outside the eight.
std::u16string_view highlightClassName(HighlightClass highlightClass);

}  // namespace qv
