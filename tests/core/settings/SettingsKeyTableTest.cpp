/*
 * Walks the settings key table and checks its rows by using them, with no second list of keys to
 * maintain. The range and text tests build a one-key file with readLine, write the resulting
 * record with writeSettingsText, and pick the key out again with writtenValue. The form of a row
 * decides which checks apply to it, so a new row is covered as soon as it is in the table. The
 * last test compares the bounds of the table with those the public entries enforce.
 */
#include "core/settings/SettingsKeyTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using Form = SettingsKeyForm;

std::string keyU8(std::u16string_view text) {
  return utf16ToUtf8(text);
}

// The value a written text holds for a key, or nothing when the key is not written.
std::optional<std::string> writtenValue(const std::string& text, std::string_view key) {
  // The leading newline ties the match to the start of a line, so a key that is the tail of a
  // longer one is not taken for it. A key on the very first line would be missed, but written
  // texts open with a comment line.
  const std::string needle = "\n" + std::string(key) + "=";
  std::size_t at = text.find(needle);
  if (at == std::string::npos) return std::nullopt;
  at += needle.size();
  // For a last line without a newline, find gives npos and the oversized count is cut to the rest
  // of the text.
  return text.substr(at, text.find('\n', at) - at);
}

// The current schema number comes first so that the value is read as it stands. Without it the
// text would count as layout 1, where line.wrap=0 is read as true.
Settings readLine(std::string_view key, std::string_view value, SettingsProblems& problems) {
  return readSettings("schema=3\n" + std::string(key) + "=" + std::string(value) + "\n", &problems);
}

// Splits at each bar and keeps empty pieces: "a|b" gives "a" and "b", and an empty text gives one
// empty name.
std::vector<std::u16string> splitNames(std::u16string_view allowed) {
  std::vector<std::u16string> names;
  for (std::size_t start = 0;;) {
    const std::size_t bar = allowed.find(u'|', start);
    names.emplace_back(allowed.substr(start, bar - start));
    if (bar == std::u16string_view::npos) return names;
    start = bar + 1;
  }
}

TEST(SettingsKeyTableTest, FileKeysAreUniqueAndEveryPublicKeyHasOne) {
  std::set<std::string_view> fileKeys;
  std::set<std::u16string_view> publicKeys;
  for (const SettingsKey& key : settingsKeyTable()) {
    EXPECT_TRUE(fileKeys.insert(key.fileKey).second) << key.fileKey;
    // A group row has neither function, any other row has both.
    EXPECT_EQ(key.form == Form::Group, key.read == nullptr) << key.fileKey;
    EXPECT_EQ(key.form == Form::Group, key.write == nullptr) << key.fileKey;
    if (key.isPublic()) publicKeys.insert(key.entry.key);
  }
  // The set swallows duplicates, so the equal size together with the lookups below means that the
  // public keys of the table are exactly those of the registry.
  EXPECT_EQ(publicKeys.size(), SettingsRegistry::kEntryCount);
  for (const SettingEntry& entry : SettingsRegistry::entries()) EXPECT_TRUE(publicKeys.contains(entry.key));
}

TEST(SettingsKeyTableTest, EveryKeyWritesItsDefaultAndReadsItBack) {
  const std::string text = writeSettingsText(Settings());
  for (const SettingsKey& key : settingsKeyTable()) {
    if (key.form == Form::Group) continue;
    const auto value = writtenValue(text, key.fileKey);
    ASSERT_TRUE(value) << key.fileKey;
    SettingsProblems problems;
    // Keys missing from the one-line text keep their defaults, so the whole record can be
    // compared, which also catches a row that writes to the field of another.
    EXPECT_EQ(readLine(key.fileKey, *value, problems), Settings()) << key.fileKey;
    EXPECT_TRUE(problems.empty()) << key.fileKey << ": " << keyU8(problems.empty() ? u"" : problems.front());
    if (key.form == Form::Number || key.form == Form::Tenths) {
      const std::int64_t number = std::stoll(*value);
      EXPECT_GE(number, key.low) << key.fileKey;
      EXPECT_LE(number, key.high) << key.fileKey;
    }
  }
}

TEST(SettingsKeyTableTest, BothEndsOfEveryRangeRoundTripAndValuesPastThemAreReported) {
  for (const SettingsKey& key : settingsKeyTable()) {
    if (key.form != Form::Flag && key.form != Form::Number && key.form != Form::Tenths) continue;
    for (const std::int64_t end : {key.low, key.high}) {
      SettingsProblems problems;
      const Settings read = readLine(key.fileKey, std::to_string(end), problems);
      EXPECT_TRUE(problems.empty()) << key.fileKey << "=" << end;
      EXPECT_EQ(writtenValue(writeSettingsText(read), key.fileKey), std::to_string(end)) << key.fileKey;
    }
    // A flag is reported as invalid, a number as out of range.
    const std::u16string lead = key.form == Form::Flag ? u"Invalid value for " : u"Out-of-range value for ";
    const SettingsProblems expected{lead + utf8ToUtf16(key.fileKey)};
    std::vector<std::string> past{std::to_string(key.high + 1)};
    if (key.form != Form::Flag) past.push_back(std::to_string(key.low - 1));
    for (const std::string& value : past) {
      SettingsProblems problems;
      // A refused value leaves the field at its default.
      EXPECT_EQ(readLine(key.fileKey, value, problems), Settings()) << key.fileKey << "=" << value;
      EXPECT_EQ(problems, expected) << key.fileKey << "=" << value;
    }
  }
}

TEST(SettingsKeyTableTest, TextsAndNamesRoundTrip) {
  for (const SettingsKey& key : settingsKeyTable()) {
    if (key.form == Form::Text || key.form == Form::Character) {
      // The sample holds a blank, an equals sign, a hash, a bar and a backslash, which a careless
      // escape or line split would damage.
      const std::u16string value = key.form == Form::Text ? u"a =#|\\ b" : u"|";
      SettingsProblems problems;
      const Settings read = readLine(key.fileKey, escapeSettingValue(value), problems);
      EXPECT_TRUE(problems.empty()) << key.fileKey;
      // Guards against a reader that ignores the key without reporting it.
      EXPECT_NE(read, Settings()) << key.fileKey;
      EXPECT_EQ(writtenValue(writeSettingsText(read), key.fileKey), escapeSettingValue(value)) << key.fileKey;
    }
    if (key.form == Form::Named) {
      ASSERT_TRUE(key.isPublic()) << key.fileKey;
      for (const std::u16string& name : splitNames(key.entry.allowed)) {
        Settings s;
        ASSERT_TRUE(key.entry.set(s, name)) << key.fileKey << " " << keyU8(name);
        SettingsProblems problems;
        const Settings read = readSettings(writeSettingsText(s), &problems);
        EXPECT_TRUE(problems.empty()) << key.fileKey;
        EXPECT_EQ(key.entry.get(read), name) << key.fileKey;
      }
    }
  }
}

TEST(SettingsKeyTableTest, PublicIntsTakeExactlyTheFileBounds) {
  for (const SettingsKey& key : settingsKeyTable()) {
    // The index limit is skipped because its public value counts megabytes while the field holds
    // bytes.
    if (!key.isPublic() || key.form != Form::Number || key.entry.key == u"index.autoMaxMB") continue;
    const bool millis = key.entry.type == u"duration";
    if (key.entry.type != u"int" && !millis) continue;
    // Durations are refused without a unit, so they get "ms"; plain numbers stay bare.
    const auto text = [&](std::int64_t n) { return utf8ToUtf16(std::to_string(n) + (millis ? "ms" : "")); };
    Settings s;
    EXPECT_TRUE(key.entry.set(s, text(key.low))) << key.fileKey;
    EXPECT_TRUE(key.entry.set(s, text(key.high))) << key.fileKey;
    EXPECT_FALSE(key.entry.set(s, text(key.high + 1))) << key.fileKey;
    // With a low bound of 0 the value below would be negative, so that side is left out. For
    // bounds 1 to 16 the refused values are 17 and 0.
    if (key.low > 0) {
      EXPECT_FALSE(key.entry.set(s, text(key.low - 1))) << key.fileKey;
    }
  }
}

}  // namespace
}  // namespace qv
