/*
 * Tests the removal of per-run folders, whose names start with the pid of the process that made
 * them. `removeRunFolders` takes the parent folder and the files in use and returns how many
 * folders it removed. The main test puts one folder of each kind side by side, so one call must
 * tell them all apart.
 */
#include "core/system/RunFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Eight hexadecimal digits of pid and eight more characters make the sixteen of a run name: pid 1
// gives "0000000100000001".
std::string runName(std::uint64_t pid, const char* rest = "00000001") {
  char name[32];
  std::snprintf(name, sizeof name, "%08llx%s", static_cast<unsigned long long>(pid), rest);
  return name;
}

// `lstat` looks at a link itself, so a link counts as present whatever its target.
bool exists(const std::string& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0;
}

TEST(RunFoldersTest, OnlyFoldersOfEndedRunsNotInUseGo) {
  test::TempFolder temp;
  const std::uint64_t ended = 0x7ffffff0;  // above any pid_max: no such process
  const std::string endedRun = runName(ended);
  const std::string ownRun = runName(static_cast<std::uint64_t>(::getpid()));
  const std::string livingRun = runName(1);
  const std::string inUseRun = runName(ended, "000000aa");
  const std::string nestedRun = runName(ended, "000000bb");
  // One digit short, so it is no run name although its pid has ended.
  const std::string shortName = runName(ended).substr(0, 15);
  for (const std::string& name : {endedRun, ownRun, livingRun, inUseRun, nestedRun, shortName}) {
    ::mkdir(temp.path(name).c_str(), 0700);
    temp.write(name + "/entry.log", "x");
  }
  ::mkdir(temp.path(nestedRun + "/sub").c_str(), 0700);
  // A link named like a run folder is neither followed nor removed.
  ::mkdir(temp.path("target").c_str(), 0700);
  temp.write("target/keep.log", "x");
  const std::string linkRun = runName(ended, "000000cc");
  ASSERT_EQ(::symlink(temp.path("target").c_str(), temp.path(linkRun).c_str()), 0);

  // Names a file inside the folder, which must be enough to protect the whole folder.
  const std::vector<std::u16string> inUse{temp.wide(inUseRun + "/entry.log")};
  // The two are `endedRun` and `ownRun`. The folder with a sub-folder is not counted, since it
  // stays.
  EXPECT_EQ(removeRunFolders(temp.wide(), inUse), 2u);

  EXPECT_FALSE(exists(temp.path(endedRun)));
  EXPECT_FALSE(exists(temp.path(ownRun))) << "this process's folders go at its own exit";
  EXPECT_TRUE(exists(temp.path(livingRun + "/entry.log")));
  EXPECT_TRUE(exists(temp.path(inUseRun + "/entry.log")));
  EXPECT_TRUE(exists(temp.path(nestedRun + "/sub"))) << "sub-folders are left, so the folder stays";
  EXPECT_TRUE(exists(temp.path(shortName + "/entry.log")));
  EXPECT_TRUE(exists(temp.path(linkRun)));
  EXPECT_TRUE(exists(temp.path("target/keep.log")));
}

TEST(RunFoldersTest, NamesAreSixteenHexadecimalDigits) {
  EXPECT_TRUE(isRunFolderName("0123456789abcdef"));
  EXPECT_TRUE(isRunFolderName("0123456789ABCDEF"));
  EXPECT_FALSE(isRunFolderName("0123456789abcde"));
  EXPECT_FALSE(isRunFolderName("0123456789abcdefa"));
  EXPECT_FALSE(isRunFolderName("0123456789abcdeg"));
  // An empty parent path removes nothing and is not an error.
  EXPECT_EQ(removeRunFolders(u"", {}), 0u);
}

}  // namespace
}  // namespace qv
