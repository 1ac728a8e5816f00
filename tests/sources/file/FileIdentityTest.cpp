/*
 * Checks that a file's identity follows the file and not its name, and what looking at a path
 * reports when there is no ordinary file behind it. The tests build links, renames and
 * replacements in a temporary folder and compare the identities seen through each path.
 * fileIdentityOf answers for a path and identityOfHandle for an open descriptor, and a FileSource
 * held open shows that the two agree.
 */
#include "sources/file/FileIdentity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

// Takes the identity by path and records a missing file as an error with its errno. The test goes
// on after that, with whatever identity the observation holds.
FileIdentity folderIdentityOf(const TempFolder& folder, std::string_view name) {
  PathObservation seen = fileIdentityOf(folder.wide(name));
  EXPECT_TRUE(seen.exists) << name << " errno " << seen.error;
  return seen.identity;
}

TEST(FileIdentityTest, SameFileBySeveralNamesAndAfterRename) {
  TempFolder folder;
  folder.write("a.log", "12345");
  std::filesystem::create_directory(folder.path("sub"));
  ASSERT_EQ(::link(folder.path("a.log").c_str(), folder.path("hard.log").c_str()), 0);
  std::filesystem::create_symlink(folder.path("a.log"), folder.path("sub/link.log"));

  const FileIdentity original = folderIdentityOf(folder, "a.log");
  EXPECT_EQ(folderIdentityOf(folder, "hard.log"), original);
  // A symbolic link has an inode of its own, so equality here means that the link is followed to
  // its target.
  EXPECT_EQ(folderIdentityOf(folder, "sub/link.log"), original);
  EXPECT_EQ(folderIdentityOf(folder, "sub/../a.log"), original);
  EXPECT_NE(folderIdentityOf(folder, "sub"), original);

  // A rename within the folder keeps the inode, so the new name must still give the identity taken
  // before it.
  ASSERT_EQ(std::rename(folder.path("a.log").c_str(), folder.path("b.log").c_str()), 0);
  EXPECT_TRUE(compareIdentity(folderIdentityOf(folder, "b.log"), original));
  EXPECT_EQ(fileIdentityOf(folder.wide("b.log")).size, 5u);
}

TEST(FileIdentityTest, FileCreatedAgainUnderTheSameNameIsAnother) {
  TempFolder folder;
  folder.write("app.log", "old");
  // Keeps the first file open across its deletion. Its inode stays in use until then, so the file
  // created next cannot be given the same number.
  auto held = FileSource::open(folder.wide("app.log"));
  ASSERT_TRUE(held);
  const FileIdentity first = folderIdentityOf(folder, "app.log");
  EXPECT_EQ((*held)->identity().value(), first);

  // Once with the old file still open here, once with it gone entirely, so that the file system
  // is free to hand its inode number to the new file.
  ASSERT_EQ(std::remove(folder.path("app.log").c_str()), 0);
  folder.write("app.log", "new");
  const FileIdentity second = folderIdentityOf(folder, "app.log");
  EXPECT_NE(second, first);
  EXPECT_EQ((*held)->identity().value(), first);

  // Closes the last handle on the first file, which frees its inode. From here on an inode number
  // may come back, so the identity has to differ by more than that number.
  held->reset();
  ASSERT_EQ(std::remove(folder.path("app.log").c_str()), 0);
  folder.write("app.log", "newer");
  const FileIdentity third = folderIdentityOf(folder, "app.log");
  EXPECT_NE(third, second);
  EXPECT_NE(third, first);
}

TEST(FileIdentityTest, ObservationOfMissingPathsAndFolders) {
  TempFolder folder;
  PathObservation missing = fileIdentityOf(folder.wide("none.log"));
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing.error, static_cast<std::uint32_t>(ENOENT));

  // Cut at the NUL, the path would name the existing file "app.log".
  folder.write("app.log", "x");
  std::u16string withNul = folder.wide("app.log");
  // The units are added one by one because a literal converted to a string would end at its first
  // NUL.
  withNul += u'\0';
  withNul += u"x";
  PathObservation nul = fileIdentityOf(withNul);
  EXPECT_FALSE(nul.exists);
  EXPECT_EQ(nul.error, static_cast<std::uint32_t>(EINVAL));

  // A folder reports its last-write time in place of a size.
  std::filesystem::create_directory(folder.path("sub"));
  // Access time and write time, both 2021-01-01T00:00:00Z. Adding the 11,644,473,600 seconds from
  // 1601 to 1970 gives 13,253,932,800 seconds, which in ticks of 100 ns is the value expected
  // below.
  const timespec times[2] = {{1609459200, 0}, {1609459200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.path("sub").c_str(), times, 0), 0);
  PathObservation sub = fileIdentityOf(folder.wide("sub"));
  EXPECT_TRUE(sub.exists);
  EXPECT_EQ(sub.size, 132'539'328'000'000'000u);
  EXPECT_EQ(sub.error, 0u);
}

TEST(FileIdentityTest, BadHandleFailsWithItsStep) {
  // No open descriptor has the number -1, so the system call fails with EBADF whatever else the
  // process has open.
  auto identity = identityOfHandle(-1);
  ASSERT_FALSE(identity);
  EXPECT_EQ(identity.error().code, static_cast<std::uint32_t>(EBADF));
  EXPECT_STREQ(identity.error().context, "identityOfHandle");
}

}  // namespace
}  // namespace qv
