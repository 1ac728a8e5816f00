/*
 * Checks how configCandidatesForFile turns a chain of configuration entries, ordered from the
 * farthest folder to the nearest, into a ranked list of formats for one file. The entries are
 * built in memory by one helper, and another flattens each candidate to a string so that order,
 * source and flags are compared together.
 */
#include "formats/folderconfig/ConfigCandidates.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

std::shared_ptr<const LocalConfigEntry> entry(std::u16string folder, std::u16string defaultFormat,
                                              std::vector<std::pair<std::u16string, std::u16string>> rules) {
  LocalConfig config;
  config.defaultFormat = std::move(defaultFormat);
  for (auto& [match, format] : rules) config.rules.push_back({match, format, {}});
  return std::make_shared<const LocalConfigEntry>(
      LocalConfigEntry{folder, folder + u"/.varnek", std::move(config), {}});
}

// A folder default has an empty pattern, so its text shows two spaces in a row between path and
// format.
std::vector<std::string> candidateTexts(const std::vector<LocalConfigCandidate>& candidates) {
  std::vector<std::string> out;
  for (const auto& c : candidates) {
    out.push_back(toUtf8(c.configPath + u" " + c.pattern + u" " + c.format) +
                  (c.inherited ? " inherited" : "") + (c.fileRule ? " file" : ""));
  }
  return out;
}

TEST(ConfigCandidatesTest, NearestFirstLastMatchingRuleThenDefault) {
  const std::vector<std::shared_ptr<const LocalConfigEntry>> entries = {
      entry(u"/logs", u"builtin:text", {{u"app/a.log", u"builtin:csv"}}),
      entry(u"/logs/app", u"builtin:applog",
            {{u"a.log", u"builtin:tsv"}, {u"*.log", u"builtin:jsonl"}, {u"*.txt", u"builtin:json"}}),
      std::make_shared<const LocalConfigEntry>(
          LocalConfigEntry{u"/logs/app", u"/logs/app/.varnek", std::nullopt, {}}),
  };
  // Both a.log and *.log match here and the later rule wins, so builtin:tsv gives no candidate.
  // The entry without a configuration adds nothing.
  EXPECT_EQ(candidateTexts(configCandidatesForFile(entries, u"/logs/app/a.log")),
            (std::vector<std::string>{
                "/logs/app/.varnek *.log builtin:jsonl", "/logs/app/.varnek  builtin:applog",
                "/logs/.varnek app/a.log builtin:csv inherited", "/logs/.varnek  builtin:text inherited"}));
  // The file now lies one folder below the configuration, which is enough to mark the candidate
  // inherited.
  EXPECT_EQ(candidateTexts(configCandidatesForFile(entries, u"/logs/app/sub/a.log"))[0],
            "/logs/app/.varnek *.log builtin:jsonl inherited");
  EXPECT_TRUE(configCandidatesForFile(entries, u"/other/a.log").empty());
  EXPECT_EQ(candidateTexts(configCandidatesForFile({entries[1]}, u"/logs/app/b.txt"))[0],
            "/logs/app/.varnek *.txt builtin:json");
  // The file flag goes with a rule that names the file itself; the *.txt rule above matches
  // without it.
  EXPECT_EQ(candidateTexts(
                configCandidatesForFile({entry(u"/x", u"", {{u"a.log", u"builtin:csv"}})}, u"/x/a.log"))[0],
            "/x/.varnek a.log builtin:csv file");
}

}  // namespace
}  // namespace qv
