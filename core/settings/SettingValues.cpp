/*
 * Converts between setting texts and the numbers or small records that stand for them, mostly by
 * walking constant tables of names, intervals and units. Parsers give nothing or a refusal with
 * its reason when a text does not fit, and no state is kept between calls. Poll intervals are read
 * by formatting the known ones and comparing, so reading and printing cannot drift apart. Words
 * and names match exactly, except that encoding names ignore ASCII case.
 */
#include "core/settings/SettingValues.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

struct EncodingAlias {
  std::u16string_view name;
  std::uint8_t value;
};
// Names must be lower case, since the lookup lowers the text first; a value must match the
// position of its main name in `kEncodingNames`.
constexpr EncodingAlias kEncodingAliases[] = {
    {u"auto", 0},         {u"utf-8", 1},    {u"utf8", 1},         {u"utf-16le", 2}, {u"utf-16", 2},
    {u"utf16le", 2},      {u"utf-16be", 3}, {u"utf16be", 3},      {u"ansi", 4},     {u"oem", 5},
    {u"windows-1250", 6}, {u"cp1250", 6},   {u"windows-1252", 7}, {u"cp1252", 7},
};
constexpr std::u16string_view kEncodingNames[kEncodingCount] = {
    u"auto", u"utf-8", u"utf-16le", u"utf-16be", u"ansi", u"oem", u"windows-1250", u"windows-1252"};

struct DurationUnit {
  std::u16string_view suffix;
  std::uint64_t ms;
};
// "ms" before "m", so 5ms is not read as five minutes and a stray "s".
constexpr DurationUnit kDurationUnits[] = {
    {u"ms", 1}, {u"s", 1000}, {u"m", 60000}, {u"h", 3600000}, {u"d", 86400000}};

}  // namespace

std::optional<bool> parseBoolWord(std::u16string_view text) {
  if (text == u"true" || text == u"1" || text == u"yes" || text == u"on") return true;
  if (text == u"false" || text == u"0" || text == u"no" || text == u"off") return false;
  return std::nullopt;
}

Checked<bool> parseBoolSetting(std::u16string_view text) {
  const auto value = parseBoolWord(text);
  if (!value) return Refusal(u"expected true or false");
  return *value;
}

// The refusal text is built during the search and dropped on a match. The index is returned in 8
// bits, so a table may hold at most 256 names.
Checked<std::uint8_t> parseEnumSetting(std::u16string_view text, std::span<const std::u16string_view> names) {
  std::u16string message(u"expected one of: ");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<std::uint8_t>(i);
    if (i) message += u", ";
    message += names[i];
  }
  return Refusal(std::move(message));
}

Checked<std::uint32_t> parseChoiceNumberSetting(std::u16string_view text,
                                                std::span<const std::uint32_t> choices) {
  const auto value = parseDecimalU64(text);
  std::u16string message(u"expected one of: ");
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (value && *value == choices[i]) return choices[i];
    if (i) message += u", ";
    message += format(u"{}", choices[i]);
  }
  return Refusal(std::move(message));
}

std::optional<std::uint8_t> parseEncodingName(std::u16string_view text) {
  const std::u16string lower = toLowerAscii(text);
  for (const auto& alias : kEncodingAliases) {
    if (alias.name == lower) return alias.value;
  }
  return std::nullopt;
}

std::u16string_view encodingSettingName(std::uint8_t value) {
  return value < kEncodingCount ? kEncodingNames[value] : kEncodingNames[0];
}

std::u16string_view triStateName(std::uint8_t value) {
  // Values other than 1 and 2 count as auto.
  return value == 1 ? u"on" : value == 2 ? u"off" : u"auto";
}

std::u16string pollIntervalText(std::int64_t ms) {
  bool known = false;
  for (const auto interval : kPollIntervals) known = known || interval == ms;
  if (!known) return {};
  // The listed intervals divide evenly, so nothing is lost: 500 gives 500ms, 30000 gives 30s,
  // 900000 gives 15min and 3600000 gives 1h.
  if (ms <= 999) return format(u"{}ms", ms);
  if (ms <= 59999) return format(u"{}s", ms / 1000);
  if (ms >= 3600000) return format(u"{}h", ms / 3600000);
  return format(u"{}min", ms / 60000);
}

std::u16string pollModeText(const RefreshMode& mode) {
  if (mode.kind == RefreshKind::Event) return u"event";
  if (mode.kind != RefreshKind::Poll) return u"auto";
  // An interval below 1 means the default, and one without a text falls back to it too: 7000
  // prints as poll:5s.
  const std::int64_t interval = mode.intervalMs < 1 ? kDefaultPollIntervalMs : mode.intervalMs;
  std::u16string text = pollIntervalText(interval);
  return u"poll:" + (text.empty() ? pollIntervalText(kDefaultPollIntervalMs) : text);
}

std::optional<RefreshMode> parsePollMode(std::u16string_view text) {
  if (text == u"auto") return RefreshMode{};
  if (text == u"event") return RefreshMode{RefreshKind::Event, 0};
  if (text == u"poll") return RefreshMode{RefreshKind::Poll, kDefaultPollIntervalMs};
  constexpr std::u16string_view kPrefix = u"poll:";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  const std::u16string_view rest = text.substr(kPrefix.size());
  // Accepts just the spelling that is printed: poll:1min matches, poll:60s does not.
  for (const auto interval : kPollIntervals) {
    if (pollIntervalText(interval) == rest) return RefreshMode{RefreshKind::Poll, interval};
  }
  return std::nullopt;
}

std::u16string_view pollModeLabel(RefreshKind kind) {
  return kind == RefreshKind::Event ? u"Event" : kind == RefreshKind::Poll ? u"Poll" : u"Auto";
}

std::u16string trimSettingText(std::u16string_view text) {
  while (!text.empty() && isWideSpace(text.back())) text.remove_suffix(1);
  while (!text.empty() && isWideSpace(text.front())) text.remove_prefix(1);
  return std::u16string(text);
}

Checked<void> checkLabelText(std::u16string_view text, std::size_t maxUnits) {
  // The trimmed copy serves the check and is not returned, so a caller that wants to store it has
  // to trim again.
  const std::u16string trimmed = trimSettingText(text);
  if (trimmed.size() > maxUnits) return Refusal(format(u"at most {} characters", maxUnits));
  if (std::any_of(trimmed.begin(), trimmed.end(), [](char16_t c) { return c < 32 || c == 127; })) {
    return Refusal(u"no control characters");
  }
  return {};
}

std::optional<double> parseWholeDouble(std::u16string_view text) {
  while (!text.empty() && isWideSpace(text.front())) text.remove_prefix(1);
  std::string ascii;
  for (const char16_t c : text) {
    // Refused before narrowing, as the cast would turn U+0131 into the digit 1.
    if (c > 127) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  std::string_view digits = ascii;
  bool negative = false;
  // `from_chars` takes no plus sign, so the sign is taken off here. A second sign is refused
  // below; otherwise --5 would read as 5.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Left-over text is refused, trailing space included, and so is a value out of range such as
  // 1e999. `from_chars` also reads inf and nan, so callers need a range test.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return negative ? -value : value;
}

// Each turn of the loop takes digits and one unit: 1m30s adds 60000 and 30000 to give 90000. Units
// may repeat and come in any order; digits without a unit are refused.
std::optional<std::uint64_t> parseDurationUnits(std::u16string_view text) {
  // Without this test an empty text would skip the loop and read as 0.
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t digitsStart = i;
    while (i < text.size() && isAsciiDigit(text[i])) ++i;
    const auto number = parseDecimalU64(text.substr(digitsStart, i - digitsStart));
    if (!number) return std::nullopt;
    const DurationUnit* unit = nullptr;
    for (const auto& candidate : kDurationUnits) {
      if (text.substr(i).starts_with(candidate.suffix)) {
        unit = &candidate;
        break;
      }
    }
    if (!unit) return std::nullopt;
    i += unit->suffix.size();
    // Tested by division here and by subtraction below, before the arithmetic, since unsigned
    // overflow would wrap to a small duration.
    if (*number > kMax / unit->ms) return std::nullopt;
    const std::uint64_t part = *number * unit->ms;
    if (total > kMax - part) return std::nullopt;
    total += part;
  }
  return total;
}

}  // namespace qv
