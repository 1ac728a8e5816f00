/*
 * Checks how the file now at a path is opened as the successor of a log that is already open. Each
 * test opens the old file through openOld before renaming or removing it, so the handle and
 * identity taken then still belong to the old file when openReplacement looks at the path again.
 */
#include "sources/status/ReplacementFollow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

struct Opened {
  std::unique_ptr<FileSource> source;
  FileIdentity identity;
};

Opened openOld(const TempFolder& temp) {
  auto source = FileSource::open(temp.wide("app.log"));
  EXPECT_TRUE(source);
  Opened opened{std::move(*source), {}};
  opened.identity = opened.source->identity().value();
  return opened;
}

TEST(ReplacementFollowTest, RotationByRenameLeavesOnePreviousGeneration) {
  TempFolder temp;
  temp.write("app.log", "old content\n");
  Opened old = openOld(temp);
  std::filesystem::rename(temp.path("app.log"), temp.path("app.log.1"));
  temp.write("app.log", "new\n");

  auto replacement = openReplacement(*old.source, old.identity, temp.wide("app.log"));
  ASSERT_TRUE(replacement);
  EXPECT_EQ(replacement->size, 4u);
  EXPECT_NE(replacement->identity, old.identity);
  ASSERT_TRUE(replacement->previous);
  EXPECT_EQ(replacement->previous->identity, old.identity);
  EXPECT_EQ(replacement->previous->path, temp.wide("app.log"));
  // The call is given only the old path, so the new name has to be found from the file that is
  // still open; path keeps the name the log was opened under.
  EXPECT_EQ(replacement->previous->renamedTo, temp.wide("app.log.1"));
  EXPECT_GT(replacement->previous->time, 0);
}

TEST(ReplacementFollowTest, DeleteAndRecreateLeavesNone) {
  TempFolder temp;
  temp.write("app.log", "old content\n");
  Opened old = openOld(temp);
  std::filesystem::remove(temp.path("app.log"));
  temp.write("app.log", "recreated\n");

  auto replacement = openReplacement(*old.source, old.identity, temp.wide("app.log"));
  ASSERT_TRUE(replacement);
  // A removed file has no name left to report, so there is no previous generation even though the
  // old handle is still open.
  EXPECT_FALSE(replacement->previous);
  EXPECT_EQ(replacement->size, 10u);
}

TEST(ReplacementFollowTest, MissingNewFileFailsAndChangesNothing) {
  TempFolder temp;
  temp.write("app.log", "old\n");
  Opened old = openOld(temp);
  std::filesystem::rename(temp.path("app.log"), temp.path("app.log.1"));
  auto replacement = openReplacement(*old.source, old.identity, temp.wide("app.log"));
  ASSERT_FALSE(replacement);
  EXPECT_EQ(replacement.error().kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace qv
