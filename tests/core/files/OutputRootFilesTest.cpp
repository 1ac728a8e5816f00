/*
 * Tests moving, removing and naming output files, both in Normal mode and under a forensic
 * session. The fixture restricts output to the folder "case" and places "data" and "outside" next
 * to it, with a link inside "case" that leads to "outside". A path that leaves the root is
 * refused, whether by dot-dot parts, as an absolute path or through the link. In the data folder a
 * removal reports success without effect, so the tests check the disk after the status.
 */
#include "core/files/OutputRootFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/forensic/ForensicOutputRoot.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Writes `name` below the folder, making its folders first.
void writeFile(const test::TempFolder& temp, const std::string& name, std::string_view text) {
  // Existing folders are accepted, so several files can share a path. A name without folders
  // yields the temporary folder itself as parent.
  std::filesystem::create_directories(std::filesystem::path(temp.path(name)).parent_path());
  temp.write(name, text);
}

TEST(OutputRootFiles, MoveReplacesTheTargetAndReportsAMissingSource) {
  test::TempFolder temp;
  temp.write("a", "new");
  temp.write("b", "old");
  ASSERT_TRUE(moveFileReplacing(temp.wide("a"), temp.wide("b")));
  EXPECT_EQ(temp.read("b"), "new");
  EXPECT_FALSE(std::filesystem::exists(temp.path("a")));

  const Status missing = moveFileReplacing(temp.wide("a"), temp.wide("c"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

TEST(OutputRootFiles, MoveAsksForensicModeForTheTarget) {
  test::TempFolder temp;
  std::filesystem::create_directories(temp.path("data"));
  std::filesystem::create_directories(temp.path("out"));
  temp.write("data/a", "data");
  temp.write("out/a", "elsewhere");
  // MemoryOnly has no output root, so only the data folder decides: a target inside it counts as
  // moved, one elsewhere is refused. Normal is restored before the assertions, since a failed
  // ASSERT would otherwise carry the session into later tests.
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide("data"), {});
  const Status inData = moveFileReplacing(temp.wide("data/a"), temp.wide("data/b"));
  const Status outside = moveFileReplacing(temp.wide("out/a"), temp.wide("out/b"));
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});

  EXPECT_TRUE(inData) << "counts as moved";
  EXPECT_TRUE(std::filesystem::exists(temp.path("data/a")));
  EXPECT_FALSE(std::filesystem::exists(temp.path("data/b")));
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().kind, ErrorKind::AccessDenied);
  EXPECT_TRUE(std::filesystem::exists(temp.path("out/a")));
}

TEST(OutputRootFiles, FolderRemovalsTakeOnlyWhatIsAskedAndLeaveWhatLinksLeadTo) {
  test::TempFolder temp;
  writeFile(temp, "kept/precious.txt", "stays");
  writeFile(temp, "tree/a/b.txt", "goes");
  // The tree contains a link to "kept". Removing the tree has to delete the link itself and not
  // descend into the folder behind it.
  std::filesystem::create_directory_symlink(temp.path("kept"), temp.path("tree/a/out"));
  std::filesystem::create_directories(temp.path("empty"));
  std::filesystem::create_directory_symlink(temp.path("empty"), temp.path("link-to-empty"));

  EXPECT_FALSE(removeEmptyFolder(temp.wide("tree"))) << "not empty";
  // The folder behind the link is empty, so a removal that followed the link would have succeeded
  // and taken it.
  EXPECT_FALSE(removeEmptyFolder(temp.wide("link-to-empty"))) << "a link is no folder";
  EXPECT_TRUE(std::filesystem::exists(temp.path("empty")));
  EXPECT_TRUE(removeEmptyFolder(temp.wide("empty")));
  EXPECT_FALSE(std::filesystem::exists(temp.path("empty")));

  EXPECT_TRUE(removeFolderTree(temp.wide("tree")));
  EXPECT_FALSE(std::filesystem::exists(temp.path("tree")));
  EXPECT_EQ(temp.read("kept/precious.txt"), "stays");
  // A missing tree counts as removed, so the call can be repeated after a removal that already
  // finished.
  EXPECT_TRUE(removeFolderTree(temp.wide("tree"))) << "nothing left to remove";
}

// Gives each test a new folder and a RestrictedOutput session rooted at "case". The folder is a
// member, so it outlives TearDown, and the session is ended before its folders disappear.
class OutputRootFilesForensic : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temp.path("case"));
    std::filesystem::create_directories(temp.path("data"));
    writeFile(temp, "outside/evidence.txt", "not ours");
    std::filesystem::create_directory_symlink(temp.path("outside"), temp.path("case/escape"));
    // The session takes the root that validation returned. If there is none, the ASSERT stops the
    // setup before a session starts, and the test body does not run.
    const OutputRootValidation validated = validateOutputRoot(temp.wide("case"));
    ASSERT_TRUE(validated.root);
    startForensicSession(PersistenceMode::RestrictedOutput, validated.root, temp.wide("data"), {});
  }
  // Runs even after a failed assertion in the test body, so the restricted session does not reach
  // the next test.
  void TearDown() override { startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {}); }

  test::TempFolder temp;
};

TEST_F(OutputRootFilesForensic, UniqueNamesCountUpBelowTheRootAndNeverLeaveIt) {
  const std::u16string reports = temp.wide("case/Reports");
  EXPECT_EQ(uniqueOutputPath(u"Reports", u"report.txt"), reports + u"/report.txt");
  EXPECT_TRUE(std::filesystem::is_directory(temp.path("case/Reports"))) << "made on the way";
  temp.write("case/Reports/report.txt", "1");
  temp.write("case/Reports/report (2).txt", "2");
  // With "report.txt" and "report (2).txt" taken, the next free number is 3. Counting starts at 2,
  // and the number goes before the extension.
  EXPECT_EQ(uniqueOutputPath(u"Reports", u"report.txt"), reports + u"/report (3).txt");
  temp.write("case/Reports/.profile", "");
  // The leading dot does not start an extension, so the number goes at the end instead of in front
  // of ".profile".
  EXPECT_EQ(uniqueOutputPath(u"Reports", u".profile"), reports + u"/.profile (2)");
  // A dangling link takes its name: a write through it would land elsewhere.
  std::filesystem::create_symlink(temp.path("outside/new.txt"), temp.path("case/Reports/new.txt"));
  EXPECT_EQ(uniqueOutputPath(u"Reports", u"new.txt"), reports + u"/new (2).txt");

  // Four ways out of the root: a parent step, an absolute path, a path that begins inside and
  // climbs out, and the link. An empty string reports each refusal.
  for (const std::u16string_view folder : {u"../outside", u"/tmp", u"Reports/../../outside", u"escape"})
    EXPECT_EQ(uniqueOutputPath(folder, u"report.txt"), u"") << utf16ToUtf8(folder);
  // The file name is checked like the folder; otherwise its dot-dot part would undo the folder
  // check.
  EXPECT_EQ(uniqueOutputPath(u"Reports", u"../report.txt"), u"");
  EXPECT_FALSE(std::filesystem::exists(temp.path("outside/report.txt")));

  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  EXPECT_EQ(uniqueOutputPath(u"Reports", u"report.txt"), u"") << "only a forensic session has a root";
}

TEST_F(OutputRootFilesForensic, WritesAndRemovalsOutsideTheRootOrThroughALinkAreRefused) {
  // The question concerns a path, not an existing file: neither of the two "out.txt" names below
  // the root or outside it exists yet.
  EXPECT_TRUE(mayWriteFile(temp.wide("case/out.txt")));
  EXPECT_FALSE(mayWriteFile(temp.wide("outside/out.txt")));
  EXPECT_FALSE(mayWriteFile(temp.wide("case/escape/out.txt"))) << "the link leads out of the root";
  EXPECT_FALSE(mayWriteFile(temp.wide("data/settings.ini"))) << "kept in memory: not written";

  const Status outside = removeFolderTree(temp.wide("outside"));
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().kind, ErrorKind::AccessDenied);
  EXPECT_FALSE(removeFolderTree(temp.wide("case/escape")));
  EXPECT_EQ(temp.read("outside/evidence.txt"), "not ours");
  // This folder exists and is empty, so its location is the only reason left for the refusal.
  std::filesystem::create_directories(temp.path("outside/empty"));
  EXPECT_FALSE(removeEmptyFolder(temp.wide("outside/empty")));
  EXPECT_TRUE(std::filesystem::exists(temp.path("outside/empty")));

  // The same call works inside the root, which shows that the refusals above come from where the
  // folders lie.
  writeFile(temp, "case/work/a.txt", "a");
  EXPECT_TRUE(removeFolderTree(temp.wide("case/work")));
  EXPECT_FALSE(std::filesystem::exists(temp.path("case/work")));
  // Inside the data folder a removal counts as done and changes nothing.
  writeFile(temp, "data/old/a.txt", "a");
  EXPECT_TRUE(removeFolderTree(temp.wide("data/old")));
  EXPECT_TRUE(std::filesystem::exists(temp.path("data/old/a.txt")));
}

}  // namespace
}  // namespace qv
