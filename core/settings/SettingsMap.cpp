/*
 * Splits settings text into a map of raw bytes and turns single values into typed ones. The field
 * readers share one contract: an absent key is silent, a refused value is reported through
 * map.problems, and in both cases the field keeps what it held, so defaults have to be in place
 * first. Escapes are undone when a text is read, not when the file is parsed, so the map holds the
 * escaped form.
 */
#include "core/settings/SettingsMap.h"

#include <limits>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// 2^64 - 1 is 18446744073709551615, which has 20 digits. Leading zeros count too, so 21 digits are
// refused even if the number is small.
constexpr std::size_t kMaxDigitsU64 = 20;

std::optional<std::int64_t> parseSignedWhole(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // A lone "-" leaves an empty text here and "--5" leaves "-5"; parseDigitsU64 refuses both.
  const auto magnitude = parseDigitsU64(text);
  if (!magnitude) return std::nullopt;
  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
  if (!negative) {
    if (*magnitude > kMaxPositive) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
  }
  // The negative side reaches one further: 9223372036854775808 is valid only with a minus. It has
  // no positive int64_t counterpart to negate, so the minimum is returned directly.
  if (*magnitude > kMaxPositive + 1) return std::nullopt;
  return *magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(*magnitude);
}

std::u16string keyProblem(std::u16string_view lead, std::string_view key) {
  std::u16string text(lead);
  appendUtf16(text, key);
  return text;
}

template <typename Field>
void readRanged(const SettingsMap& map, std::string_view key, Field& field, std::int64_t low,
                std::int64_t high) {
  // The cast checks nothing, so low and high must fit Field: with a high of 300, a uint8_t field
  // would store 300 as 44.
  if (const auto number = readRangedValue(map, key, low, high)) field = static_cast<Field>(*number);
}

}  // namespace

const std::string* SettingsMap::find(std::string_view key) const {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

void addSettingsProblem(SettingsProblems* problems, std::u16string text) {
  if (problems && problems->size() < kMaxSettingsProblems) problems->push_back(std::move(text));
}

SettingsMap parseSettingsText(std::string_view text, SettingsProblems* problems) {
  SettingsMap map;
  map.problems = problems;
  forEachSettingsLine(text, [&](std::string_view line, std::size_t equals) {
    if (equals == std::string_view::npos) {
      addSettingsProblem(problems, u"Ignored malformed settings line");
      return;
    }
    // The first "=" splits and nothing is trimmed: "a=b=c" gives key "a" with value "b=c", and "a
    // =1" gives the key "a " with its space.
    map.values.insert_or_assign(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  });
  return map;
}

bool hasSettingsKey(const SettingsMap& map, std::string_view key) {
  return map.find(key) != nullptr;
}

std::optional<std::int64_t> readRangedValue(const SettingsMap& map, std::string_view key, std::int64_t low,
                                            std::int64_t high) {
  const std::string* value = map.find(key);
  if (!value) return std::nullopt;
  const auto number = parseSignedWhole(*value);
  if (!number || *number < low || *number > high) {
    addSettingsProblem(map.problems, keyProblem(u"Out-of-range value for ", key));
    return std::nullopt;
  }
  return number;
}

void readRangedSetting(const SettingsMap& map, std::string_view key, std::int32_t& field, std::int64_t low,
                       std::int64_t high) {
  readRanged(map, key, field, low, high);
}
void readRangedSetting(const SettingsMap& map, std::string_view key, std::uint32_t& field, std::int64_t low,
                       std::int64_t high) {
  readRanged(map, key, field, low, high);
}
void readRangedSetting(const SettingsMap& map, std::string_view key, std::uint64_t& field, std::int64_t low,
                       std::int64_t high) {
  // The number passes through int64_t, so values above 9223372036854775807 are refused although
  // the field could hold them.
  readRanged(map, key, field, low, high);
}
void readRangedSetting(const SettingsMap& map, std::string_view key, std::uint8_t& field, std::int64_t low,
                       std::int64_t high) {
  readRanged(map, key, field, low, high);
}

void readBoolSetting(const SettingsMap& map, std::string_view key, bool& field) {
  const std::string* value = map.find(key);
  if (!value) return;
  if (*value == "1" || *value == "true") {
    field = true;
    return;
  }
  if (*value == "0" || *value == "false") {
    field = false;
    return;
  }
  addSettingsProblem(map.problems, keyProblem(u"Invalid value for ", key));
}

std::optional<std::u16string> readTextValue(const SettingsMap& map, std::string_view key) {
  const std::string* value = map.find(key);
  if (!value) return std::nullopt;
  return utf8ToUtf16(unescapeSettingValue(*value));
}

void readTextSetting(const SettingsMap& map, std::string_view key, std::u16string& field) {
  if (auto text = readTextValue(map, key)) field = std::move(*text);
}

std::string settingsListKey(std::string_view prefix, std::size_t index, std::string_view suffix) {
  std::string key(prefix);
  key += std::to_string(index);
  key += suffix;
  return key;
}

void readSettingsList(const SettingsMap& map, std::string_view prefix, std::vector<std::u16string>& list,
                      std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) {
    auto text = readTextValue(map, std::string(prefix) + std::to_string(i));
    // With entries 0, 1 and 3 present, reading ends at 2 and entry 3 is ignored. What the list
    // held before stays in front.
    if (!text || text->empty()) return;
    list.push_back(std::move(*text));
  }
}

std::string unescapeSettingValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    // The pair is consumed as a whole, so an escaped backslash followed by n gives a backslash and
    // an n, not a line feed. Before other characters the backslash just disappears.
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

std::string escapeSettingValue(std::u16string_view text) {
  const std::string utf8 = utf16ToUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  // A raw line feed would end the line early in forEachSettingsLine. Working on bytes is enough
  // because UTF-8 never uses these three values inside a multi-byte character.
  for (const char c : utf8) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::uint64_t> parseDigitsU64(std::string_view text) {
  if (text.empty() || text.size() > kMaxDigitsU64) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // 20 digits may exceed 2^64 - 1: that is no number, never a wrapped one.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace qv
