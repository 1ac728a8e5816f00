/*
 * Runs LocalConfigStore against real files in a temporary folder. Lookups walk from the folder of
 * a file upwards, probe each .varnek and reuse a cached entry while its stamp is the same. Changes
 * read the existing configuration, alter it and write it back, and after that the cached reading
 * must be gone. The tests therefore mix direct file writes, store changes and lookups, and check
 * both the returned values and what is left on disk.
 */
#include "formats/folderconfig/LocalConfigStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "core/text/utf/Utf.h"
#include "formats/folderconfig/FolderConfigFile.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

class LocalConfigStoreTest : public ::testing::Test {
 protected:
  // Creates the folder as a side effect, so tests may call it in the middle of an expression and
  // again for the same name. An empty name gives the temporary folder itself.
  std::u16string folder(std::string_view name = {}) {
    if (!name.empty()) std::filesystem::create_directories(temp_.path(name));
    return temp_.wide(name);
  }
  // Writes past the store, so the store learns of the content only by probing and reading the
  // file.
  void writeConfig(std::string_view folderName, std::string_view text) {
    std::filesystem::create_directories(temp_.path(folderName));
    temp_.write(std::string(folderName) + "/.varnek", text);
  }
  std::string readConfigText(std::string_view folderName) {
    return temp_.read(std::string(folderName) + "/.varnek");
  }

  TempFolder temp_;
  LocalConfigStore store_;
};

// Gives the rules in stored order, which matters because the last matching rule wins.
std::vector<std::u16string> ruleMatches(const LocalConfig& config) {
  std::vector<std::u16string> matches;
  for (const auto& rule : config.rules) matches.push_back(rule.match + u"=" + rule.format);
  return matches;
}

TEST_F(LocalConfigStoreTest, ChainRunsFromTheFarthestConfigurationToTheNearest) {
  writeConfig("logs", R"({"defaults": {"format": "builtin:text"}})");
  writeConfig("logs/app", R"({"defaults": {"format": "builtin:applog"}})");
  folder("logs/app/2026");
  // The folder of the file has no configuration of its own, so the walk has to go on past it to
  // find the two above.
  const LocalConfigChain chain = store_.configsForFile(folder("logs/app/2026") + u"/a.log");
  EXPECT_EQ(chain.fullPath, folder("logs/app/2026") + u"/a.log");
  ASSERT_EQ(chain.entries.size(), 2u);
  EXPECT_EQ(chain.entries[0]->folder, folder("logs"));
  EXPECT_EQ(chain.entries[1]->configPath, folder("logs/app") + u"/.varnek");
  // Stamps run the other way round from the entries, nearest first, and include places where no
  // file was found. The count is only a lower bound, because the walk also probes folders above
  // the temporary one.
  ASSERT_GE(chain.stamps.size(), 3u);
  EXPECT_EQ(chain.stamps[0].path, folder("logs/app/2026") + u"/.varnek");
  EXPECT_FALSE(chain.stamps[0].exists);
  EXPECT_TRUE(chain.stamps[1].exists);
}

TEST_F(LocalConfigStoreTest, RootConfigurationStopsTheWalk) {
  writeConfig("logs", R"({"defaults": {"format": "builtin:text"}})");
  writeConfig("logs/app", R"({"root": true})");
  const LocalConfigChain chain = store_.configsForFile(folder("logs/app") + u"/a.log");
  ASSERT_EQ(chain.entries.size(), 1u);
  ASSERT_EQ(chain.stamps.size(), 1u);  // nothing above the root configuration is probed
  EXPECT_EQ(chain.stamps[0].path, folder("logs/app") + u"/.varnek");
}

TEST_F(LocalConfigStoreTest, BrokenOrOversizedFilesAreEntriesWithoutConfiguration) {
  writeConfig("bad", "{not json");
  const auto bad = store_.configsForFile(folder("bad") + u"/a.log");
  // The nearest entry is the last one, so back() picks the file written here whatever the folders
  // above contribute.
  ASSERT_FALSE(bad.entries.empty());
  EXPECT_FALSE(bad.entries.back()->config.has_value());
  EXPECT_TRUE(toUtf8(bad.entries.back()->problems.at(0).message).starts_with("not valid JSON: "));

  writeConfig("big", std::string(kMaxFolderConfigBytes + 1, ' '));
  const auto big = store_.configsForFile(folder("big") + u"/a.log");
  ASSERT_FALSE(big.entries.empty());
  EXPECT_EQ(big.entries.back()->problems.at(0).message, u"the file is larger than 256 KB");
}

TEST_F(LocalConfigStoreTest, CacheHoldsWhileTheStampHolds) {
  writeConfig("c", R"({"defaults": {"format": "builtin:text"}})");
  const std::u16string path = folder("c") + u"/.varnek";
  const LocalConfigStamp stamp = probeConfigFile(path);
  // Holding on to this entry keeps its address in use, so a later entry that compares unequal is
  // truly another object.
  const auto first = store_.readConfig(folder("c"), path, stamp);
  EXPECT_EQ(store_.readConfig(folder("c"), path, stamp), first);  // the same entry, not read again
  // The file on disk is untouched; a different size in the stamp is enough to force a new reading.
  // The new entry takes the place of the old one under the same path, so the count stays 1.
  LocalConfigStamp changed = stamp;
  changed.size += 1;
  EXPECT_NE(store_.readConfig(folder("c"), path, changed), first);
  EXPECT_EQ(store_.cachedCount(), 1u);
}

TEST_F(LocalConfigStoreTest, TheEntryAfterTheLimitEmptiesTheCache) {
  const LocalConfigStamp missing;
  // Every path is different and none of them is written to disk, so even missing configurations
  // take up cache places.
  for (std::size_t i = 0; i < kMaxCachedConfigs; ++i) {
    store_.readConfig(u"/none", qv::asciiToUtf16("/none/" + std::to_string(i) + "/.varnek"), missing);
  }
  EXPECT_EQ(store_.cachedCount(), kMaxCachedConfigs);
  // The cache is full, so this insertion first empties it and then adds its own entry, which
  // leaves 1 and not the limit plus one.
  store_.readConfig(u"/none", u"/none/last/.varnek", missing);
  EXPECT_EQ(store_.cachedCount(), 1u);
}

TEST_F(LocalConfigStoreTest, SettingAFileFormatTwiceLeavesOneRuleAtTheEnd) {
  writeConfig(
      "f",
      R"({"rules": [{"match": "a.log", "format": "builtin:csv"}, {"match": "*.txt", "format": "builtin:text"}]})");
  const std::u16string file = folder("f") + u"/a.log";
  // This replaces the csv rule from the file, and the next call replaces it again. The rule moves
  // behind *.txt each time, so it comes after any pattern that could also match the file.
  ASSERT_TRUE(store_.setFileFormat(file, FormatReference{kFormatJsonl, {}}));
  auto written = store_.setFileFormat(file, FormatReference{kFormatAppLog, {}});
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, folder("f") + u"/.varnek");
  auto config = store_.configForFolder(folder("f"));
  // There are two layers to check: the outer result fails when the file cannot be used, and the
  // inner optional is empty when there is no file.
  ASSERT_TRUE(config && config->has_value());
  EXPECT_EQ(ruleMatches(**config),
            (std::vector<std::u16string>{u"*.txt=builtin:text", u"a.log=builtin:applog"}));
  // Another file name that differs only in case is another file on Linux, with its own rule.
  ASSERT_TRUE(store_.setFileFormat(folder("f") + u"/A.log", FormatReference{kFormatCsv, {}}));
  EXPECT_EQ(ruleMatches(**store_.configForFolder(folder("f"))).size(), 3u);
  // The root has no file name to make a rule for, so the call fails before the format matters.
  EXPECT_EQ(store_.setFileFormat(u"/", FormatReference{}).error().context,
            std::string_view("not a file path"));
}

TEST_F(LocalConfigStoreTest, FolderRuleReplacesTheSamePatternAndDefaultKeepsRules) {
  ASSERT_TRUE(store_.setFolderRule(folder("r") + u"/", u"logs\\*.json", FormatReference{kFormatJson, {}}));
  ASSERT_TRUE(store_.setFolderRule(folder("r"), u"*.log", FormatReference{kFormatText, {}}));
  ASSERT_TRUE(store_.setFolderRule(folder("r"), u"./logs/*.json", FormatReference{kFormatJsonl, {}}));
  ASSERT_TRUE(store_.setFolderDefault(folder("r"), FormatReference{kFormatCustom, u"my-profile"}));
  auto config = store_.configForFolder(folder("r"));
  ASSERT_TRUE(config && config->has_value());
  EXPECT_EQ(ruleMatches(**config),
            (std::vector<std::u16string>{u"*.log=builtin:text", u"logs/*.json=builtin:jsonl"}));
  EXPECT_EQ((*config)->defaultFormat, u"custom:my-profile");
  // An absent format removes the default, and the written file then has no "defaults" member left.
  ASSERT_TRUE(store_.setFolderDefault(folder("r"), std::nullopt));
  EXPECT_EQ(readConfigText("r").find("defaults"), std::string::npos);
  auto bad = store_.setFolderRule(folder("r"), u"../x.log", FormatReference{});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, ErrorKind::InvalidArgument);
  EXPECT_EQ(bad.error().context, std::string_view("the pattern is not valid"));
}

TEST_F(LocalConfigStoreTest, AnInvalidFileIsNeverOverwritten) {
  writeConfig("bad", "{\"rules\": [");
  const std::u16string file = folder("bad") + u"/a.log";
  // All three calls run while the list is built, before the first check in the loop. The
  // comparison after the loop therefore covers the effect of every one of them on the file.
  for (auto result : {store_.setFileFormat(file, FormatReference{}),
                      store_.setFolderDefault(folder("bad"), FormatReference{}),
                      store_.setFolderRule(folder("bad"), u"*.log", FormatReference{})}) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::InvalidData);
    EXPECT_EQ(result.error().context,
              std::string_view("the existing .varnek is not valid (fix or delete it first)"));
  }
  EXPECT_EQ(readConfigText("bad"), "{\"rules\": [");
  // A broken file is an error here, unlike a missing one, which succeeds with an empty optional.
  EXPECT_FALSE(store_.configForFolder(folder("bad")));
}

// A configuration file that exists but cannot be looked at (here a link loop; on a share, a failed
// probe) is not a missing one: no change may write a fresh file in its place.
TEST_F(LocalConfigStoreTest, AFileThatCannotBeProbedIsNotReplaced) {
  folder("loop");
  // The link names itself, so following it never reaches a file and the probe fails with something
  // other than "not found".
  std::filesystem::create_symlink(".varnek", temp_.path("loop/.varnek"));
  const auto written = store_.setFolderDefault(folder("loop"), FormatReference{kFormatJsonl, {}});
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().kind, ErrorKind::NotFound);
  // is_symlink looks at the link without following it, so this holds only if nothing was renamed
  // or written over it.
  EXPECT_TRUE(std::filesystem::is_symlink(temp_.path("loop/.varnek")));
  EXPECT_FALSE(store_.configForFolder(folder("loop")));
}

TEST_F(LocalConfigStoreTest, SaveChecksRulesAndDefault) {
  LocalConfig config;
  // The format of this rule is valid and its pattern is absolute; the next rule has it the other
  // way round, so each half of the check is tested alone.
  config.rules.push_back({u"/abs.log", u"builtin:text", {}});
  EXPECT_EQ(store_.saveConfig(folder("s"), config).error().context, std::string_view("a rule is not valid"));
  config.rules = {{u"a.log", u"nosuch", {}}};
  EXPECT_EQ(store_.saveConfig(folder("s"), config).error().context, std::string_view("a rule is not valid"));
  // The bad rule has to go first, otherwise its error would hide the one about the default.
  config.rules.clear();
  config.defaultFormat = u"builtin:nosuch";
  EXPECT_EQ(store_.saveConfig(folder("s"), config).error().context,
            std::string_view("the default format is not valid"));
  // The folder exists by now, so the absence of the file shows that every refused save stopped
  // before writing.
  EXPECT_FALSE(std::filesystem::exists(temp_.path("s/.varnek")));
  auto none = store_.configForFolder(folder("s"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
}

TEST_F(LocalConfigStoreTest, SavingDropsTheCachedReading) {
  writeConfig("d", R"({"defaults": {"format": "builtin:text"}})");
  const std::u16string file = folder("d") + u"/a.log";
  // This lookup fills the cache; without it the count of 0 below would prove nothing.
  EXPECT_EQ(store_.configsForFile(file).entries.back()->config->defaultFormat, u"builtin:text");
  ASSERT_TRUE(store_.setFolderDefault(folder("d"), FormatReference{kFormatJsonl, {}}));
  EXPECT_EQ(store_.cachedCount(), 0u);
  EXPECT_EQ(store_.configsForFile(file).entries.back()->config->defaultFormat, u"builtin:jsonl");
}

// One store serves the window thread and background resolution at once: reads through the cache and
// changes of the same folder must neither race nor lose a rule.
TEST_F(LocalConfigStoreTest, SharedBetweenThreads) {
  auto store = makeLocalConfigStore();
  const std::u16string dir = folder("t");
  constexpr int kWriters = 3;
  constexpr int kRulesEach = 10;
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const auto chain = store->configsForFile(dir + u"/a.log");
        // An entry may carry a configuration or problems, but a reader must not see both at once,
        // as every file written here is free of unknown settings.
        for (const auto& entry : chain.entries) EXPECT_TRUE(entry->problems.empty() || !entry->config);
      }
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // The writer number is captured by value because the loop variable changes while the thread
    // runs. The other captures are references and stay valid because all threads are joined before
    // the test ends.
    writers.emplace_back([&, w] {
      for (int i = 0; i < kRulesEach; ++i) {
        const std::u16string name =
            qv::asciiToUtf16("f" + std::to_string(w) + "-" + std::to_string(i) + ".log");
        EXPECT_TRUE(store->setFileFormat(dir + u"/" + name, FormatReference{kFormatJsonl, {}}));
      }
    });
  }
  // Writers are joined before the flag is set, so the readers keep running through every change.
  for (auto& t : writers) t.join();
  stop = true;
  for (auto& t : readers) t.join();
  auto config = store->configForFolder(dir);
  ASSERT_TRUE(config && config->has_value());
  // All 3 * 10 = 30 names differ, so no rule replaces another. If two writers started from the
  // same old content, one rule would vanish and the count would fall short.
  EXPECT_EQ((*config)->rules.size(), static_cast<std::size_t>(kWriters * kRulesEach));
}

}  // namespace
}  // namespace qv
