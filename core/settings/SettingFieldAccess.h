/*
 * Turns a pair of member pointers into small functions that read, write, get or set one field, so
 * the field is fixed at compile time and functions of one kind share a signature. File readers
 * take their bounds from the key at run time, while the registry's setters take theirs from
 * template arguments, so a setting's two ranges must be kept equal. Setters that parse do so first
 * and return a refusal before touching the record, so a refused text leaves the field as it was.
 */
#pragma once
// The generic pieces that bind one row of the settings key table to one field of the record: the
// file's value forms (read from a SettingsMap, written with a SettingsLineWriter) and the registry's
// text forms (get and set). A row names its field once, as a section and a member of it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/base/Format.h"
#include "core/settings/SettingValues.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeyTable.h"
#include "core/settings/SettingsLineWriter.h"
#include "core/settings/SettingsMap.h"
#include "core/text/numbers/NumberText.h"

namespace qv {

// A number setting as the settings list shows it ("{:g}").
inline std::u16string formatGeneral(double value) {
  // Six significant digits hide the widening of a float: 1.1f is about 1.10000002 as a double but
  // prints as 1.1.
  return format(u"{:g}", value);
}

}  // namespace qv

namespace qv::fields {

// The two member pointers are applied in turn, first to the record and then to the section, giving
// a reference into `s`; the const overload gives a read-only one.
template <auto Section, auto Member>
auto& fieldOf(Settings& s) {
  return (s.*Section).*Member;
}
template <auto Section, auto Member>
const auto& fieldOf(const Settings& s) {
  return (s.*Section).*Member;
}
// `QV_FIELD(viewer, tabWidth)` expands to two template arguments, `&Settings::viewer` and
// `&decltype(Settings::viewer)::tabWidth`.
#define QV_FIELD(section, member) &Settings::section, &decltype(Settings::section)::member

// A text built at compile time, so allowed texts follow from the bounds and names they describe.
struct FixedText {
  // Going past 96 units in the constexpr texts below stops the build, since an out-of-range write
  // is not a constant expression.
  std::array<char16_t, 96> data{};
  std::size_t size = 0;

  constexpr void append(std::u16string_view text) {
    for (const char16_t c : text) data[size++] = c;
  }
  constexpr void appendNumber(std::uint64_t value) {
    // Twenty digits hold the largest 64-bit value, 18446744073709551615. Digits come out lowest
    // first, 250 as 0, 5, 2, and are copied back in reverse; the do loop gives 0 its one digit.
    char16_t digits[20]{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char16_t>(u'0' + value % 10);
      value /= 10;
    } while (value);
    while (count) data[size++] = digits[--count];
  }
  // The two overloads let `kJoinedText` take a table of names or one of numbers.
  constexpr void appendItem(std::u16string_view name) { append(name); }
  constexpr void appendItem(std::uint32_t number) { appendNumber(number); }
  constexpr std::u16string_view view() const { return {data.data(), size}; }
};

// "1..16", or "50ms..60000ms" for durations.
template <std::uint64_t Low, std::uint64_t High, bool Millis>
inline constexpr FixedText kRangeText = [] {
  FixedText text;
  text.appendNumber(Low);
  if (Millis) text.append(u"ms");
  text.append(u"..");
  text.appendNumber(High);
  if (Millis) text.append(u"ms");
  return text;
}();

// The names or numbers joined by "|", in the order of their stored values.
template <const auto& Items>
inline constexpr FixedText kJoinedText = [] {
  FixedText text;
  for (std::size_t i = 0; i < std::size(Items); ++i) {
    if (i) text.append(u"|");
    text.appendItem(Items[i]);
  }
  return text;
}();

// --- the file's forms ---
template <auto Section, auto Member>
void readFlag(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  readBoolSetting(map, key.fileKey, fieldOf<Section, Member>(s));
}
template <auto Section, auto Member>
void writeFlag(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  w.flag(key.fileKey, fieldOf<Section, Member>(s));
}

template <auto Section, auto Member>
void readNumber(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  readRangedSetting(map, key.fileKey, fieldOf<Section, Member>(s), key.low, key.high);
}
template <auto Section, auto Member>
void writeNumber(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  w.number(key.fileKey, fieldOf<Section, Member>(s));
}

template <auto Section, auto Member>
void readTenths(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  // The key's bounds are in tenths too: 125 in the file becomes 12.5. Without a usable value the
  // field keeps what it held.
  if (const auto tenths = readRangedValue(map, key.fileKey, key.low, key.high))
    fieldOf<Section, Member>(s) = static_cast<float>(*tenths) / 10.0f;
}
template <auto Section, auto Member>
void writeTenthsSetting(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  w.tenths(key.fileKey, fieldOf<Section, Member>(s));
}

template <auto Section, auto Member>
void readText(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  readTextSetting(map, key.fileKey, fieldOf<Section, Member>(s));
}
template <auto Section, auto Member>
void writeText(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  w.text(key.fileKey, fieldOf<Section, Member>(s));
}

// --- the registry's text forms ---
template <auto Section, auto Member>
std::u16string getBool(const Settings& s) {
  return std::u16string(boolText(fieldOf<Section, Member>(s)));
}
template <auto Section, auto Member>
Checked<void> setBool(Settings& s, std::u16string_view text) {
  const auto value = parseBoolSetting(text);
  if (!value) return value.refusal();
  fieldOf<Section, Member>(s) = *value;
  return {};
}

template <auto Section, auto Member>
std::u16string getInt(const Settings& s) {
  return format(u"{}", fieldOf<Section, Member>(s));
}
template <auto Section, auto Member, std::uint64_t Low, std::uint64_t High>
Checked<void> setInt(Settings& s, std::u16string_view text) {
  const auto value = parseDecimalU64(text);
  if (!value || *value < Low || *value > High)
    return Refusal(format(u"expected a number from {} to {}", Low, High));
  auto& field = fieldOf<Section, Member>(s);
  // `High` must fit the field's type, because the cast would drop higher bits without notice.
  field = static_cast<std::remove_reference_t<decltype(field)>>(*value);
  return {};
}

template <auto Section, auto Member>
std::u16string getDuration(const Settings& s) {
  return format(u"{}ms", fieldOf<Section, Member>(s));
}
template <auto Section, auto Member, std::uint64_t Low, std::uint64_t High>
Checked<void> setDuration(Settings& s, std::u16string_view text) {
  // The bounds are milliseconds, so 2s is checked as 2000.
  const auto value = parseDurationUnits(text);
  if (!value || *value < Low || *value > High) {
    return Refusal(format(u"expected a duration from {}ms to {}ms, e.g. 250ms or 2s", Low, High));
  }
  // Keeps the value as long as `High` is at most 4294967295.
  fieldOf<Section, Member>(s) = static_cast<std::uint32_t>(*value);
  return {};
}

template <auto Section, auto Member, const auto& Names>
std::u16string getEnum(const Settings& s) {
  const std::size_t value = fieldOf<Section, Member>(s);
  // A stored number beyond the table gives an empty text instead of an out-of-bounds read.
  return value < std::size(Names) ? std::u16string(Names[value]) : std::u16string();
}
template <auto Section, auto Member, const auto& Names>
Checked<void> setEnum(Settings& s, std::u16string_view text) {
  // The index in `Names` is what gets stored, so reordering a table changes the meaning of values
  // already held.
  const auto value = parseEnumSetting(text, Names);
  if (!value) return value.refusal();
  fieldOf<Section, Member>(s) = *value;
  return {};
}

template <auto Section, auto Member, const auto& Choices>
Checked<void> setChoiceNumber(Settings& s, std::u16string_view text) {
  const auto value = parseChoiceNumberSetting(text, Choices);
  if (!value) return value.refusal();
  fieldOf<Section, Member>(s) = *value;
  return {};
}

template <auto Section, auto Member>
std::u16string getNumber(const Settings& s) {
  return formatGeneral(fieldOf<Section, Member>(s));
}
// The bounds are the file's tenths: the registry takes the same range as a decimal fraction.
template <auto Section, auto Member, std::int64_t LowTenths, std::int64_t HighTenths, const auto& Message>
Checked<void> setNumber(Settings& s, std::u16string_view text) {
  const auto value = parseWholeDouble(text);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  // With bounds of 60 and 720 tenths, 6 to 72 would be accepted.
  if (!value || !(*value >= LowTenths / 10.0 && *value <= HighTenths / 10.0))
    return Refusal(std::u16string(Message));
  fieldOf<Section, Member>(s) = static_cast<float>(*value);
  return {};
}

template <auto Section, auto Member>
std::u16string getString(const Settings& s) {
  return fieldOf<Section, Member>(s);
}
template <auto Section, auto Member>
Checked<void> setString(Settings& s, std::u16string_view text) {
  // Takes any text, the empty one included; a setting with a rule of its own needs another setter.
  fieldOf<Section, Member>(s) = std::u16string(text);
  return {};
}

}  // namespace qv::fields
