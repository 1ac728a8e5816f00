/*
 * Exercises the text form of a folder configuration in both directions: readFolderConfigFile turns
 * bytes into a LocalConfig plus a list of problems, and writeFolderConfigText turns a LocalConfig
 * back into JSON. An error leaves the result without a configuration, while warnings leave it
 * usable. Several tests read, change the copy and write it, because settings the program does not
 * know have to survive that trip. The path of the configuration inside a folder is checked as
 * well.
 */
#include "formats/folderconfig/FolderConfigFile.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Any nonzero severity is shown as E and zero as W, so one list comparison covers both the order
// and the kind of the problems.
std::vector<std::string> messagesOf(const LocalConfigReadResult& result) {
  std::vector<std::string> messages;
  for (const auto& p : result.problems) messages.push_back((p.severity ? "E " : "W ") + toUtf8(p.message));
  return messages;
}

// Builds a configuration with the given number of identical rules. The comma goes before each rule
// but the first, so the JSON stays valid for every count, including 0, and a refusal can only come
// from the number of rules.
std::string rulesOf(std::size_t count) {
  std::string text = R"({"rules": [)";
  for (std::size_t i = 0; i < count; ++i)
    text += std::string(i ? "," : "") + R"({"match":"a.log","format":"builtin:jsonl"})";
  return text + "]}";
}

TEST(FolderConfigFileTest, ReadsAValidFile) {
  // The text starts with a UTF-8 byte order mark, which the reader has to skip before it parses
  // the JSON.
  const auto result = readFolderConfigFile(
      "\xEF\xBB\xBF"
      R"({"schemaVersion": 1, "root": true, "defaults": {"format": "builtin:applog"},
          "rules": [{"match": ".\\logs\\*.json", "format": "builtin:jsonl"},
                    {"match": "x.log", "format": "custom:my-profile"}]})");
  ASSERT_TRUE(result.config.has_value());
  EXPECT_TRUE(result.problems.empty());
  const LocalConfig& c = *result.config;
  EXPECT_EQ(c.schemaVersion, 1);
  EXPECT_TRUE(c.root);
  // Kept apart from the value of root, so that a file that states the setting can be told from one
  // that leaves it out.
  EXPECT_TRUE(c.rootGiven);
  EXPECT_EQ(c.defaultFormat, u"builtin:applog");
  ASSERT_EQ(c.rules.size(), 2u);
  // The pattern is stored in normalised form: the leading ".\" is gone and the backslash has
  // become a slash.
  EXPECT_EQ(c.rules[0].match, u"logs/*.json");
  EXPECT_EQ(c.rules[1].format, u"custom:my-profile");
}

TEST(FolderConfigFileTest, RefusesBrokenFilesWithTheirMessage) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Each text holds one fault. 262,145 spaces are one byte more than 256 * 1024 = 262,144, and
  // 1001 is one rule too many. 1.0 and 1e0 equal 1 as numbers but are still refused, since the
  // version must be written as a whole number. In the last case the brackets balance, so it is the
  // depth of the nesting that makes the parse fail.
  const Case cases[] = {
      {std::string(262'145, ' '), "the file is larger than 256 KB"},
      {"{", "not valid JSON: "},
      {"[]", "the file must be one JSON object"},
      {R"({"schemaVersion": 1.0})", "\"schemaVersion\" must be a whole number >= 1"},
      {R"({"schemaVersion": -1})", "\"schemaVersion\" must be a whole number >= 1"},
      {R"({"schemaVersion": 0})", "\"schemaVersion\" must be a whole number >= 1"},
      {R"({"schemaVersion": 100000})", "\"schemaVersion\" must be a whole number >= 1"},
      {R"({"schemaVersion": 1e0})", "\"schemaVersion\" must be a whole number >= 1"},
      {R"({"schemaVersion": "1"})", "\"schemaVersion\" must be a whole number >= 1"},
      {R"({"schemaVersion": 2})", "made by a newer Varnek (schema 2; this version reads 1)"},
      {R"({"root": "yes"})", "\"root\" must be true or false"},
      {R"({"defaults": []})", "\"defaults\" must be an object"},
      {R"({"defaults": {"format": "applog"}})",
       "\"defaults.format\" must be a format id such as \"builtin:applog\" or \"custom:my-profile\""},
      {R"({"rules": {}})", "\"rules\" must be a list"},
      {rulesOf(1001), "more than 1000 rules"},
      {R"({"rules": [3]})", "rule 1 must be an object with \"match\" and \"format\""},
      {R"({"rules": [{"format": "builtin:jsonl"}]})",
       "rule 1: \"match\" is required (a file name or pattern)"},
      {R"({"rules": [{"match": "a", "format": "builtin:jsonl"}, {"match": "../a.log", "format": "builtin:jsonl"}]})",
       "rule 2: the pattern must stay inside the folder (no \"..\")"},
      {R"({"rules": [{"match": "a.log", "format": "builtin:nosuch"}]})",
       "rule 1: \"format\" must be a format id such as \"builtin:jsonl\""},
      {std::string(R"({"a":)") + std::string(20, '[') + std::string(20, ']') + "}", "not valid JSON: "},
  };
  for (const auto& c : cases) {
    const auto result = readFolderConfigFile(c.text);
    EXPECT_FALSE(result.config.has_value()) << c.message;
    ASSERT_FALSE(result.problems.empty()) << c.message;
    // The error is the last problem, because reading ends there; warnings found earlier would
    // stand before it.
    const auto& last = result.problems.back();
    EXPECT_EQ(last.severity, kLocalConfigError);
    // Only the start is compared, since the JSON cases go on with a parser detail whose wording is
    // not fixed here. The size check below makes sure that this detail is present.
    EXPECT_TRUE(toUtf8(last.message).starts_with(c.message)) << toUtf8(last.message);
    if (c.message == "not valid JSON: ") {
      EXPECT_GT(last.message.size(), c.message.size());
    }
  }
}

TEST(FolderConfigFileTest, SizeAndRuleLimitsAreInclusive) {
  std::string exact = "{}";
  // Padding with spaces keeps the JSON valid at exactly the largest accepted size, so the limit
  // itself must pass.
  exact.resize(kMaxFolderConfigBytes, ' ');
  EXPECT_TRUE(readFolderConfigFile(exact).config.has_value());
  const auto thousand = readFolderConfigFile(rulesOf(1000));
  ASSERT_TRUE(thousand.config.has_value());
  EXPECT_EQ(thousand.config->rules.size(), 1000u);
  const auto empty = readFolderConfigFile("{}");
  ASSERT_TRUE(empty.config.has_value());
  EXPECT_TRUE(empty.config->defaultFormat.empty());
  EXPECT_TRUE(empty.config->rules.empty());
}

TEST(FolderConfigFileTest, ErrorKeepsTheWarningsFoundBefore) {
  // The unknown setting alone would still give a configuration; the wrong type of root is what
  // removes it. The warning stays in the list, ahead of the error.
  const auto result = readFolderConfigFile(R"({"colour": 1, "root": 3})");
  EXPECT_FALSE(result.config.has_value());
  EXPECT_EQ(messagesOf(result), (std::vector<std::string>{"W unknown setting \"colour\" (kept, not used)",
                                                          "E \"root\" must be true or false"}));
}

TEST(FolderConfigFileTest, UnknownMembersAreWarnedAndWrittenBack) {
  const auto result = readFolderConfigFile(
      R"({"owner": "ops", "defaults": {"format": "builtin:applog", "tabs": 4},
          "rules": [{"note": "keep", "match": "a.log", "format": "builtin:jsonl"}]})");
  ASSERT_TRUE(result.config.has_value());
  EXPECT_EQ(messagesOf(result),
            (std::vector<std::string>{"W unknown setting \"owner\" (kept, not used)",
                                      "W unknown setting \"defaults.tabs\" (kept, not used)",
                                      "W rule 1: unknown setting \"note\" (kept, not used)"}));
  // The copy carries the unknown members along with the known ones, so adding a rule to it must
  // not lose them.
  LocalConfig config = *result.config;
  config.rules.push_back({u"b.log", u"builtin:csv", {}});
  // The schema version is written even though the input had none. "owner" moves behind the known
  // settings, while "note" stays ahead of "match" inside its own rule. The new rule has no extra
  // members and shows only its two settings.
  EXPECT_EQ(writeFolderConfigText(config),
            "{\n"
            "  \"schemaVersion\": 1,\n"
            "  \"defaults\": {\n"
            "    \"format\": \"builtin:applog\",\n"
            "    \"tabs\": 4\n"
            "  },\n"
            "  \"rules\": [\n"
            "    {\n"
            "      \"note\": \"keep\",\n"
            "      \"match\": \"a.log\",\n"
            "      \"format\": \"builtin:jsonl\"\n"
            "    },\n"
            "    {\n"
            "      \"match\": \"b.log\",\n"
            "      \"format\": \"builtin:csv\"\n"
            "    }\n"
            "  ],\n"
            "  \"owner\": \"ops\"\n"
            "}\n");
}

TEST(FolderConfigFileTest, WritingDropsAnEmptiedDefaultAndKeepsAnExplicitRoot) {
  auto result = readFolderConfigFile(R"({"root": false, "defaults": {"format": "builtin:text"}})");
  ASSERT_TRUE(result.config.has_value());
  LocalConfig config = *result.config;
  // With the format cleared, "defaults" would be an empty object, so the whole member is left out.
  // The false root is written because the input stated it; the default LocalConfig below writes no
  // root at all.
  config.defaultFormat.clear();
  EXPECT_EQ(writeFolderConfigText(config), "{\n  \"schemaVersion\": 1,\n  \"root\": false\n}\n");
  EXPECT_EQ(writeFolderConfigText(LocalConfig{}), "{\n  \"schemaVersion\": 1\n}\n");
}

TEST(FolderConfigFileTest, BackslashPatternsAreWrittenWithSlashes) {
  const auto result =
      readFolderConfigFile(R"({"rules": [{"match": "sub\\*.log", "format": "builtin:jsonl"}]})");
  ASSERT_TRUE(result.config.has_value());
  const std::string written = writeFolderConfigText(*result.config);
  EXPECT_NE(written.find("\"match\": \"sub/*.log\""), std::string::npos) << written;
  // Reading the written text again shows that the normalised pattern is stable: a second trip
  // changes nothing.
  const auto again = readFolderConfigFile(written);
  ASSERT_TRUE(again.config.has_value());
  EXPECT_EQ(again.config->rules[0].match, u"sub/*.log");
}

TEST(FolderConfigFileTest, ConfigPathOfAFolder) {
  EXPECT_EQ(folderConfigPath(u"/var/log"), u"/var/log/.varnek");
  // A slash at the end of the folder must not be doubled, and the root folder, which is nothing
  // but that slash, follows the same rule.
  EXPECT_EQ(folderConfigPath(u"/var/log/"), u"/var/log/.varnek");
  EXPECT_EQ(folderConfigPath(u"/"), u"/.varnek");
}

}  // namespace
}  // namespace qv
