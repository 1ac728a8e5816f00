// Copying the data folder for a move: everything but the choice file arrives, nothing is replaced, and
// a failed copy or choice leaves no trace in the new folder and the choice as it was.

#include "app/datafolder/DataFolderMove.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

// Builds small data folders on disk and checks what the move's three steps, the check, the copy
// and the whole move, leave behind. Each test describes its move with moveOf and then compares
// files, links and permissions in both folders. The copy is also called directly after a failed
// check, to show that it guards the target by itself. Parent folders are created before a file is
// written, so a test can name a nested path at once.
void writeDataFile(const test::TempFolder& folder, const std::string& name, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
  folder.write(name, text);
}

// The choice file lies inside the data folder itself, so a copy of the whole folder would carry it
// along unless it is left out by path. `target` is relative to the temporary folder.
DataFolderMove moveOf(const test::TempFolder& folder, const std::string& target) {
  DataFolderMove move;
  move.paths.dataFolder = folder.wide("data");
  move.paths.defaultDataFolder = folder.wide("data");
  move.paths.choiceFile = folder.wide("data/data-folder.txt");
  move.target = folder.wide(target);
  return move;
}

TEST(DataFolderMove, TheCopyTakesEveryFileButTheChoiceAndLeavesLinksOut) {
  test::TempFolder folder;
  writeDataFile(folder, "data/settings.ini", "theme=dark\n");
  writeDataFile(folder, "data/formats/web.json", "{}");
  // Opens the folder and one file to other users, so the rights check at the end would fail if the
  // copy simply kept the source's permissions.
  std::filesystem::permissions(folder.path("data/formats"), std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  std::filesystem::permissions(folder.path("data/formats/web.json"), std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  writeDataFile(folder, "data/data-folder.txt", "/elsewhere\r\n");
  writeDataFile(folder, "secret.txt", "not Varnek's");
  // The link points outside the data folder: following it would bring a foreign file's text into
  // the new place.
  std::filesystem::create_symlink(folder.path("secret.txt"), folder.path("data/link.txt"));
  std::filesystem::create_directories(folder.path("new"));

  const DataFolderMove move = moveOf(folder, "new");
  EXPECT_TRUE(checkDataFolderMove(move.paths, move.target));
  const auto copied = copyDataFolder(move.paths.dataFolder, move.target, move.paths.choiceFile);
  ASSERT_TRUE(copied);
  // settings.ini and web.json; the choice file and the link are not counted.
  EXPECT_EQ(copied->files, 2u);
  EXPECT_EQ(folder.read("new/settings.ini"), "theme=dark\n");
  EXPECT_EQ(folder.read("new/formats/web.json"), "{}");
  EXPECT_FALSE(std::filesystem::exists(folder.path("new/data-folder.txt")));
  // symlink_status looks at the link itself, so a copied link would be noticed even if its target
  // could not be reached.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder.path("new/link.txt"))));
  EXPECT_EQ(folder.read("data/settings.ini"), "theme=dark\n") << "the old folder keeps its copy";
  // An earlier version's open folder is copied as its user's alone.
  for (const char* copy : {"new/formats", "new/formats/web.json", "new/settings.ini"}) {
    const auto rights = std::filesystem::status(folder.path(copy)).permissions();
    EXPECT_EQ(rights & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << copy;
  }
}

TEST(DataFolderMove, ATakenNameIsRefusedBeforeAndAFailedCopyRemovesWhatItMade) {
  test::TempFolder folder;
  writeDataFile(folder, "data/settings.ini", "theme=dark\n");
  writeDataFile(folder, "data/logs/varnek.log", "line\n");
  // Collides with the folder "logs" of the data, while settings.ini has no counterpart in the
  // target.
  writeDataFile(folder, "taken/logs/mine.log", "the user's own\n");

  const DataFolderMove move = moveOf(folder, "taken");
  EXPECT_EQ(test::problemOf(checkDataFolderMove(move.paths, move.target)),
            u"This folder already holds \"logs\" - choose an empty folder to move Varnek's data into.");
  // Copied all the same (the folder changed after the check): the copy stops and takes back what it made.
  EXPECT_FALSE(copyDataFolder(move.paths.dataFolder, move.target, move.paths.choiceFile));
  // Whether this file was copied before the clash depends on the order in which the folder is
  // walked; in either case it must be gone afterwards.
  EXPECT_FALSE(std::filesystem::exists(folder.path("taken/settings.ini")));
  EXPECT_EQ(folder.read("taken/logs/mine.log"), "the user's own\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path("taken/logs/varnek.log")));

  // The whole move over the same clash: it must report failure and not write the choice file,
  // which did not exist before.
  const DataFolderMoveOutcome outcome = performDataFolderMove(move);
  EXPECT_FALSE(outcome.moved);
  EXPECT_TRUE(outcome.text.starts_with(u"Varnek's data was not moved: ")) << utf16ToUtf8(outcome.text);
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/data-folder.txt"))) << "the choice stays as it was";
}

}  // namespace
}  // namespace qv::app
