/*
 * These tests drive an export sink through create, write and commit in a real temporary folder and
 * judge it by what the folder holds afterwards. Written bytes stay out of the target until commit
 * succeeds, and a dropped, aborted or failed sink leaves the old target as it was. Counting the
 * folder's entries then shows that no temporary was left behind.
 */
#include "core/export/FileExportSink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Counts the direct entries, links and subfolders included, without descending. A result of 1
// therefore means that the target is alone in the folder.
std::size_t exportFilesIn(const test::TempFolder& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++count;
  return count;
}

TEST(FileExportSinkTest, TheTargetAppearsOnlyAtCommitAndNoTemporaryStays) {
  test::TempFolder folder;
  folder.write("out.tsv", "old");
  auto sink = FileExportSink::create(folder.wide("out.tsv"));
  ASSERT_TRUE(sink);
  ASSERT_TRUE((*sink)->write("new "));
  ASSERT_TRUE((*sink)->write("bytes"));
  EXPECT_EQ(folder.read("out.tsv"), "old") << "the target is untouched while the export runs";
  EXPECT_NE((*sink)->temporary(), folder.wide("out.tsv.tmp")) << "a name of its own, not a fixed one";
  ASSERT_TRUE((*sink)->commit());
  EXPECT_EQ(folder.read("out.tsv"), "new bytes");
  EXPECT_EQ(exportFilesIn(folder), 1u);
  EXPECT_TRUE((*sink)->commit()) << "a finished sink commits again without touching a file";
  EXPECT_FALSE((*sink)->write("late"));
  EXPECT_EQ(folder.read("out.tsv"), "new bytes");
}

TEST(FileExportSinkTest, DroppingOrAbortingASinkKeepsTheOldTargetAndRemovesTheTemporary) {
  test::TempFolder folder;
  folder.write("out.csv", "old");
  {
    // The sink goes out of scope without commit or abort, so its destruction has to remove the
    // temporary.
    auto dropped = FileExportSink::create(folder.wide("out.csv"));
    ASSERT_TRUE(dropped);
    ASSERT_TRUE((*dropped)->write("half"));
  }
  auto aborted = FileExportSink::create(folder.wide("out.csv"));
  ASSERT_TRUE(aborted);
  ASSERT_TRUE((*aborted)->write("half"));
  (*aborted)->abort();
  // Commit after abort reports success although nothing is published, so callers cannot take it as
  // proof that the target changed.
  EXPECT_TRUE((*aborted)->commit());
  EXPECT_EQ(folder.read("out.csv"), "old");
  EXPECT_EQ(exportFilesIn(folder), 1u);
}

TEST(FileExportSinkTest, AFileOrLinkPlantedAtTheOldFixedNameIsNeitherWrittenNorRemoved) {
  test::TempFolder folder;
  folder.write("victim", "keep");
  // The link has the target's name plus ".tmp". A sink that opened that name and followed the link
  // would put its bytes into "victim".
  ASSERT_EQ(::symlink(folder.path("victim").c_str(), folder.path("out.jsonl.tmp").c_str()), 0);
  auto sink = FileExportSink::create(folder.wide("out.jsonl"));
  ASSERT_TRUE(sink);
  ASSERT_TRUE((*sink)->write("{}\r\n"));
  ASSERT_TRUE((*sink)->commit());
  EXPECT_EQ(folder.read("out.jsonl"), "{}\r\n");
  EXPECT_EQ(folder.read("victim"), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path("out.jsonl.tmp")));
}

TEST(FileExportSinkTest, ATemporaryAKilledExportLeftIsRemovedByTheNextExport) {
  test::TempFolder folder;
  // pid_max is at most 4,194,304: no live process has this id.
  const std::string stale = folder.write("out.tsv.99999999-3.tmp", "half");
  // Sets the modification time five minutes back, so the leftover is old as well as owned by no
  // running process.
  std::filesystem::last_write_time(stale,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  auto sink = FileExportSink::create(folder.wide("out.tsv"));
  ASSERT_TRUE(sink);
  // Nothing was written, yet commit still produces the target: it is the one entry counted below
  // once the leftover is gone.
  ASSERT_TRUE((*sink)->commit());
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_EQ(exportFilesIn(folder), 1u);
}

TEST(FileExportSinkTest, ATargetInAMissingFolderFailsAtCreation) {
  test::TempFolder folder;
  auto sink = FileExportSink::create(folder.wide("missing/out.tsv"));
  ASSERT_FALSE(sink);
  EXPECT_STREQ(sink.error().context, "export: create temp file");
  EXPECT_EQ(sink.error().kind, ErrorKind::NotFound);
}

TEST(FileExportSinkTest, AFailedReplaceKeepsTheTargetAndRemovesTheTemporary) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.path("out.tsv"));  // a folder cannot be replaced by a file
  folder.write("out.tsv/inside", "x");
  auto sink = FileExportSink::create(folder.wide("out.tsv"));
  // Creation succeeds because the folder in the target's place matters only when commit tries to
  // replace it.
  ASSERT_TRUE(sink);
  ASSERT_TRUE((*sink)->write("rows"));
  const Status committed = (*sink)->commit();
  ASSERT_FALSE(committed);
  EXPECT_STREQ(committed.error().context, "export: commit");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("out.tsv")));
  // The one entry is the folder "out.tsv" itself; "inside" lies a level deeper and is not counted.
  EXPECT_EQ(exportFilesIn(folder), 1u);
}

}  // namespace
}  // namespace qv
