/*
 * Resolves the data folder against real folders in a temporary tree and checks the paths, flags
 * and problem texts that come back. A portable marker beside the executable wins over the choice
 * file in local/Varnek, and without a usable choice local/Varnek itself is taken. With the write
 * check on, resolving may create the folder, narrow its permissions and report a problem; with it
 * off, the disk stays as it is, `writable` is false and no problem is given. Both ways must still
 * arrive at the same folder.
 */
#include "cli/start/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/datafolder/DataFolderChoice.h"
#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

class DataFolder : public ::testing::Test {
 protected:
  // mkdir makes one level at a time, so local has to come before local/Varnek. Tests that need a
  // missing folder use other names or do without this fixture.
  DataFolder() {
    ::mkdir(folder.path("bin").c_str(), 0700);
    ::mkdir(folder.path("local").c_str(), 0700);
    ::mkdir(folder.path("local/Varnek").c_str(), 0700);
  }
  // No file bin/varnek is created: the executable's folder comes from the path alone.
  DataPaths resolve(bool portable, bool checkWritable) {
    return resolveDataFolder(folder.wide("bin/varnek"), folder.wide("local"), portable, checkWritable);
  }
  // Writes the text exactly as given, so a test controls the byte order mark, the blanks and the
  // line endings.
  void choose(const std::string& text) { folder.write("local/Varnek/data-folder.txt", text); }

  test::TempFolder folder;
};

TEST_F(DataFolder, DefaultFolderAndItsFiles) {
  const DataPaths paths = resolve(false, true);
  EXPECT_EQ(paths.dataFolder, folder.wide("local/Varnek"));
  EXPECT_EQ(paths.settingsFile, folder.wide("local/Varnek/settings.ini"));
  EXPECT_EQ(paths.choiceFile, folder.wide("local/Varnek/data-folder.txt"));
  EXPECT_EQ(paths.executableFolder, folder.wide("bin"));
  EXPECT_TRUE(paths.writable);
  EXPECT_TRUE(paths.problem.empty());
  EXPECT_EQ(dataFilePath(paths, 7), folder.wide("local/Varnek/Formats"));
  // A number without a data file gives an empty path, not an error. The item numbers have gaps as
  // well: 48 has index 11, while 47 has none.
  EXPECT_EQ(dataFilePath(paths, 17), u"");
  EXPECT_EQ(dataItemIndex(48), 11);
  EXPECT_EQ(dataItemIndex(47), std::nullopt);
}

TEST_F(DataFolder, PortableMarkerMayBeAFolder) {
  ::mkdir(folder.path("bin/Varnek.portable").c_str(), 0700);
  // A choice is written too, to show that the marker overrides it; the resolved paths then name no
  // choice file at all.
  choose(folder.path("chosen") + "\n");
  const DataPaths paths = resolve(false, true);
  EXPECT_TRUE(paths.portable);
  EXPECT_EQ(paths.dataFolder, folder.wide("bin/data"));
  EXPECT_TRUE(paths.choiceFile.empty());
}

TEST_F(DataFolder, ChosenFolderIsReadFromTheChoiceFile) {
  ::mkdir(folder.path("chosen").c_str(), 0700);
  // Only the first line counts, and its byte order mark, outer blanks, carriage return and
  // trailing slashes are dropped: "  /x/chosen//  " becomes "/x/chosen".
  choose("\xEF\xBB\xBF  " + folder.path("chosen") + "//  \r\nsecond line\n");
  const DataPaths paths = resolve(false, true);
  EXPECT_EQ(paths.dataFolder, folder.wide("chosen"));
  EXPECT_TRUE(paths.chosenFolderInUse);
  EXPECT_EQ(paths.settingsFile, folder.wide("chosen/settings.ini"));
}

TEST_F(DataFolder, UnusableChoiceFallsBackWithAProblemText) {
  // The chosen path exists but is a plain file, which gives the reason quoted in brackets in the
  // problem text.
  folder.write("afile", "x");
  choose(folder.path("afile"));
  const DataPaths paths = resolve(false, true);
  EXPECT_EQ(paths.dataFolder, folder.wide("local/Varnek"));
  EXPECT_EQ(paths.problem, u"The chosen data folder cannot be used (This is a file, not a folder.): " +
                               folder.wide("afile") + u" - using " + folder.wide("local/Varnek") +
                               u" for now.");
}

// The window (checking) and the relay (not checking) read the same choice file; they must end in the
// same folder, whether the choice is usable or not.
TEST_F(DataFolder, WindowAndRelayAgreeOnTheFolder) {
  ::mkdir(folder.path("chosen").c_str(), 0700);
  ::mkdir(folder.path("readonly").c_str(), 0500);
  folder.write("afile", "x");
  const std::string choices[] = {folder.path("chosen"), folder.path("afile"), "relative/path",
                                 folder.path("readonly")};
  for (const std::string& choice : choices) {
    choose(choice);
    const bool asRoot = ::geteuid() == 0;  // root may write into a read-only folder
    if (asRoot && choice == folder.path("readonly")) continue;
    EXPECT_EQ(resolve(false, false).dataFolder, resolve(false, true).dataFolder) << choice;
  }
  // The choice file still names the read-only folder from the last round, even when root skipped
  // the comparison. The relay reports no problem because it did not check, so an empty text
  // together with `writable` false does not mean the folder is usable.
  const DataPaths relay = resolve(false, false);
  EXPECT_FALSE(relay.writable);
  EXPECT_TRUE(relay.problem.empty());
}

// A first start on a fresh account: not even the local data folder's parents exist yet.
TEST(DataFolderFirstStart, MissingParentsAreCreatedBeforeTheWriteTest) {
  test::TempFolder folder;
  ::mkdir(folder.path("bin").c_str(), 0700);
  const DataPaths paths =
      resolveDataFolder(folder.wide("bin/varnek"), folder.wide("home/.local/share"), false, true);
  EXPECT_TRUE(paths.writable);
  EXPECT_TRUE(paths.problem.empty()) << utf16ToUtf8(paths.problem);
  // The word struct is needed: the function stat has the same name and would hide the type.
  struct stat facts {};
  ASSERT_EQ(::stat(folder.path("home/.local/share/Varnek").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 077, 0u);  // the user's alone, whatever the umask
  // Without the check nothing is created.
  const DataPaths relay =
      resolveDataFolder(folder.wide("bin/varnek"), folder.wide("other/.local/share"), false, false);
  EXPECT_FALSE(relay.writable);
  // Looks at the topmost missing parent: if that is absent, nothing below it was created either.
  EXPECT_NE(::stat(folder.path("other").c_str(), &facts), 0);
}

TEST_F(DataFolder, AnExistingFolderOpenToOthersBecomesTheUsersAlone) {
  ASSERT_EQ(::chmod(folder.path("local/Varnek").c_str(), 0755), 0);
  (void)resolve(false, true);
  struct stat facts {};
  ASSERT_EQ(::stat(folder.path("local/Varnek").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0700u);
  // A window's relay checks nothing and changes nothing.
  ASSERT_EQ(::chmod(folder.path("local/Varnek").c_str(), 0755), 0);
  (void)resolve(false, false);
  // `facts` is read afresh after the second chmod; the values from the first stat would still show
  // 0700.
  ASSERT_EQ(::stat(folder.path("local/Varnek").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0755u);
}

TEST_F(DataFolder, ReadOnlyDefaultFolderIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ::chmod(folder.path("local/Varnek").c_str(), 0500);
  const DataPaths paths = resolve(false, true);
  EXPECT_FALSE(paths.writable);
  EXPECT_EQ(paths.problem, u"The settings folder is not writable: " + folder.wide("local/Varnek"));
  ::chmod(folder.path("local/Varnek").c_str(), 0700);
}

TEST(DataFolderCheck, RefusesWhatCannotHoldTheData) {
  test::TempFolder folder;
  EXPECT_EQ(test::problemOf(checkDataFolder(u"relative", true)),
            u"Choose a folder on a local disk (a full path such as /data/varnek).");
  // The flag says whether a missing folder may be created. The last two checks depend on their
  // order: the first creates "made", and the second, which may not create, then finds it.
  EXPECT_EQ(test::problemOf(checkDataFolder(folder.wide("missing"), false)), u"This folder is not there.");
  EXPECT_TRUE(checkDataFolder(folder.wide("made"), true));
  EXPECT_TRUE(checkDataFolder(folder.wide("made"), false));
}

// Files & Storage names the folder in use, wherever XDG_DATA_HOME puts it.
TEST_F(DataFolder, TheStorageTextNamesTheFolderInUse) {
  const DataPaths paths =
      resolveDataFolder(folder.wide("bin/varnek"), folder.wide("elsewhere/data"), false, true);
  const std::u16string text = dataFolderText(paths);
  EXPECT_NE(text.find(folder.wide("elsewhere/data/Varnek")), std::u16string::npos) << utf16ToUtf8(text);
  // A fixed default path in the text would be wrong here, since the folder in use lies elsewhere.
  EXPECT_EQ(text.find(u"~/.local/share"), std::u16string::npos) << utf16ToUtf8(text);
}

}  // namespace
}  // namespace qv::app
