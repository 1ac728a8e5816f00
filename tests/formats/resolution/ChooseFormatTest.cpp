/*
 * Runs the format choice for a file in a real temporary folder tree, once with a store that reads
 * configuration files and once without one, and checks which source decides and which probes are
 * recorded.
 */
#include "formats/resolution/ChooseFormat.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/folderconfig/LocalConfigStore.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

TEST(ChooseFormatTest, ReadsTheConfigurationFilesAndKeepsEveryProbedStamp) {
  test::TempFolder temp;
  std::filesystem::create_directories(temp.path("logs/2026"));
  temp.write("logs/.varnek",
             R"({"rules": [{"match": "**/*.log", "format": "builtin:jsonl"}], "root": true})");
  auto store = makeLocalConfigStore();
  const std::u16string file = temp.wide("logs/2026/a.log");
  const DetectedFormat r =
      chooseFormatForFile(file, u"plain words\n", u"", std::nullopt, nullptr, store.get(), std::nullopt);
  EXPECT_EQ(r.format.kind, kFormatJsonl);
  EXPECT_EQ(r.source, FormatSource::Inherited);
  EXPECT_EQ(r.configPath, temp.wide("logs/.varnek"));
  // The walk starts at the file's own folder, which has no configuration but still leaves a stamp.
  // It ends at logs, because root is true there, so the folders above add none.
  ASSERT_EQ(r.configStamps.size(), 2u);
  EXPECT_FALSE(r.configStamps[0].exists);
  EXPECT_TRUE(r.configStamps[1].exists);

  // Without a store (safe mode) no configuration file is read.
  const DetectedFormat safe =
      chooseFormatForFile(file, u"plain words\n", u"", std::nullopt, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(safe.source, FormatSource::Fallback);
  EXPECT_TRUE(safe.configStamps.empty());
}

}  // namespace
}  // namespace qv
