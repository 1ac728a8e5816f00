#pragma once
// The key=value lines of settings.ini as a map, and the bounded reads of single values from it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/utf/Utf8Bytes.h"

namespace qv {

using SettingsProblems = std::vector<std::u16string>;

inline constexpr std::size_t kMaxSettingsProblems = 50;

// Keys and values are the file's UTF-8 bytes, unchanged; the last occurrence of a key wins.
struct SettingsMap {
  std::map<std::string, std::string, std::less<>> values;
  SettingsProblems* problems = nullptr;  // may be absent: then nothing is reported

  const std::string* find(std::string_view key) const;
};

// Keeps at most kMaxSettingsProblems; later ones and those without a list are dropped.
void addSettingsProblem(SettingsProblems* problems, std::u16string text);

// Calls `onLine(line, equals)` for each line of a settings.ini text that is neither blank, a comment
// ("#", ";") nor a section head ("["), after a leading byte-order mark and without the line end;
// `equals` is the position of the first "=", or npos for a malformed line.
template <typename OnLine>
void forEachSettingsLine(std::string_view text, OnLine&& onLine) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
    onLine(line, line.find('='));
  }
}

// Cuts the text into lines (optional UTF-8 byte-order mark, LF or CR LF), ignores empty, "#", ";"
// and "[" lines, and reports lines without "=".
SettingsMap parseSettingsText(std::string_view text, SettingsProblems* problems);

bool hasSettingsKey(const SettingsMap& map, std::string_view key);

// A whole optional "-" and digits that fit a signed 64-bit number, within [low, high]; otherwise
// "Out-of-range value for <key>" and the field keeps its value. An absent key changes nothing.
void readRangedSetting(const SettingsMap& map, std::string_view key, std::int32_t& field, std::int64_t low,
                       std::int64_t high);
void readRangedSetting(const SettingsMap& map, std::string_view key, std::uint32_t& field, std::int64_t low,
                       std::int64_t high);
void readRangedSetting(const SettingsMap& map, std::string_view key, std::uint64_t& field, std::int64_t low,
                       std::int64_t high);
void readRangedSetting(const SettingsMap& map, std::string_view key, std::uint8_t& field, std::int64_t low,
                       std::int64_t high);

// The same check, giving the value itself (nothing when absent or refused).
std::optional<std::int64_t> readRangedValue(const SettingsMap& map, std::string_view key, std::int64_t low,
                                            std::int64_t high);

// "0" or "1" as written, or "true" and "false", the words `settings list` names for a switch;
// anything else is "Invalid value for <key>".
void readBoolSetting(const SettingsMap& map, std::string_view key, bool& field);
// Unescaped and converted to UTF-16; an absent key changes nothing.
void readTextSetting(const SettingsMap& map, std::string_view key, std::u16string& field);
std::optional<std::u16string> readTextValue(const SettingsMap& map, std::string_view key);
// The key of a list's entry: the prefix, the index in decimal, then the suffix ("alert.", 3, ".id").
std::string settingsListKey(std::string_view prefix, std::size_t index, std::string_view suffix = {});

// prefix0, prefix1 ... while below count, up to the first missing or empty text.
void readSettingsList(const SettingsMap& map, std::string_view prefix, std::vector<std::u16string>& list,
                      std::uint64_t count);

// Backslash n, backslash r, backslash and any other byte; a final lone backslash stays.
std::string unescapeSettingValue(std::string_view value);
// The inverse for the writer: doubled backslashes, line feeds and carriage returns as \n and \r.
std::string escapeSettingValue(std::u16string_view text);

// 1 to 20 ASCII digits that fit an unsigned 64-bit number; nothing otherwise (also on overflow).
std::optional<std::uint64_t> parseDigitsU64(std::string_view text);

}  // namespace qv
