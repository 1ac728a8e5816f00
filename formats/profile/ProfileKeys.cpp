/*
 * Translates between enumeration values and the key texts of a profile by position in a table.
 * Parsing scans the table and gives no value for an unknown key, while naming falls back to a
 * fixed entry and so gives a usable key for any code. Reordering a table without the same change
 * to its enumeration would silently change what existing profiles mean.
 */
#include "formats/profile/ProfileKeys.h"

#include <array>
#include <cstddef>

namespace qv {

namespace {

// Index = the enumeration's code.
constexpr std::array<std::u16string_view, 7> kFieldTypes = {
    u"text", u"integer", u"decimal", u"boolean", u"timestamp", u"durationMs", u"enum"};
constexpr std::array<std::u16string_view, 3> kFramingKinds = {u"line", u"multiline", u"delimited"};
constexpr std::array<std::u16string_view, 3> kEscapeModes = {u"doubled", u"backslash", u"none"};
constexpr std::array<std::u16string_view, 9> kHighlightClasses = {
    u"", u"timestamp", u"severity", u"identifier", u"number", u"key", u"value", u"message", u"muted"};

// Entries before `first` are not accepted as keys. Highlight classes start at 1, so the empty text
// at index 0 does not parse, while "severity" gives code 2.
template <typename Enum, std::size_t N>
std::optional<Enum> codeOf(const std::array<std::u16string_view, N>& keys, std::u16string_view key,
                           std::size_t first = 0) {
  for (std::size_t i = first; i < N; ++i) {
    if (keys[i] == key) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

// A code past the table, or one whose entry is empty, takes the fallback: highlight code 0 gives
// "timestamp".
template <typename Enum, std::size_t N>
std::u16string_view keyOf(const std::array<std::u16string_view, N>& keys, Enum code, std::size_t fallback) {
  auto index = static_cast<std::size_t>(code);
  return index < N && !keys[index].empty() ? keys[index] : keys[fallback];
}

}  // namespace

std::optional<FieldType> parseFieldType(std::u16string_view key) {
  return codeOf<FieldType>(kFieldTypes, key);
}

std::u16string_view fieldTypeName(FieldType type) {
  return keyOf(kFieldTypes, type, 0);
}

std::optional<FramingKind> parseFramingKind(std::u16string_view key) {
  return codeOf<FramingKind>(kFramingKinds, key);
}

std::u16string_view framingKindName(FramingKind kind) {
  return keyOf(kFramingKinds, kind, 0);
}

std::optional<EscapeMode> parseEscapeMode(std::u16string_view key) {
  return codeOf<EscapeMode>(kEscapeModes, key);
}

std::u16string_view escapeModeName(EscapeMode mode) {
  return keyOf(kEscapeModes, mode, 0);
}

std::optional<HighlightClass> parseHighlightClass(std::u16string_view key) {
  return codeOf<HighlightClass>(kHighlightClasses, key, 1);
}

std::u16string_view highlightClassName(HighlightClass highlightClass) {
  return keyOf(kHighlightClasses, highlightClass, 1);
}

}  // namespace qv
