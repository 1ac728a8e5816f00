#include "series/rotation/RotationHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

struct HistoryCase {
  const char* title;
  std::vector<std::string> files;
  std::string log;
  std::uint32_t depth;
  std::vector<std::string> previous;  // file names, newest first
  std::vector<std::u16string> labels;
  std::uint64_t generations;
};

TEST(RotationHistoryTest, ListsThePreviousGenerationsNewestFirstWithTheirPlaces) {
  const std::vector<HistoryCase> cases = {
      {"numbered",
       {"app.log", "app.log.1", "app.log.2.gz"},
       "app.log",
       16,
       {"app.log.1", "app.log.2.gz"},
       {u"#1", u"#2"},
       3},
      {"depth 0 still counts the history", {"app.log", "app.log.1", "app.log.2.gz"}, "app.log", 0, {}, {}, 3},
      {"dated with a current name",
       {"app.log", "app-2026-10-13_22-00.log", "app-2026-10-14_23-00.log.gz"},
       "app.log",
       16,
       {"app-2026-10-14_23-00.log.gz", "app-2026-10-13_22-00.log"},
       {u"2026-10-14 23:00", u"2026-10-13 22:00"},
       3},
      {"yesterday's file lists today's",
       {"app-2026-12-15.log", "app-2026-12-16.log"},
       "app-2026-12-15.log",
       16,
       {"app-2026-12-16.log"},
       {u"2026-12-16"},
       2},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.title);
    test::TempFolder folder;
    for (const std::string& name : c.files) folder.write(name, "x\n");
    const RotationHistory history = readRotationHistory(folder.wide(c.log), std::nullopt, c.depth);
    std::vector<std::string> previous;
    for (const auto& path : history.previousPaths)
      previous.push_back(toUtf8(path).substr(folder.path().size() + 1));
    EXPECT_EQ(previous, c.previous);
    EXPECT_EQ(history.placeLabels, c.labels);
    EXPECT_EQ(history.generationCount, c.generations);
  }
}

TEST(RotationHistoryTest, ListsAtMostSixteenAndNothingForAFolderThatIsGone) {
  test::TempFolder folder;
  folder.write("app.log", "x\n");
  for (int i = 1; i <= 20; ++i) folder.write("app.log." + std::to_string(i), "x\n");
  const RotationHistory history = readRotationHistory(folder.wide("app.log"), std::nullopt, 50);
  EXPECT_EQ(history.previousPaths.size(), 16u);
  EXPECT_EQ(history.generationCount, 21u);
  EXPECT_EQ(history.kind, LogHistory::Kind::Numbered);

  const RotationHistory gone = readRotationHistory(folder.wide("missing/app.log"), std::nullopt, 16);
  EXPECT_EQ(gone.kind, LogHistory::Kind::None);
  EXPECT_TRUE(gone.previousPaths.empty());
}

}  // namespace
}  // namespace qv
