/*
 * Checks the two kinds of look a file probe offers: observe(true) goes by the path, while
 * observe(false) reads through the handle kept from an earlier full look, if there is one. The
 * tests rotate, truncate and remove real files between looks and pin down which look notices the
 * change. The rest covers folders, the error chosen for paths on a network share, and how the root
 * of a share is found in a mount table.
 */
#include "sources/watch/FileProbe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

TEST(FileProbeTest, RotationMovesTheHandleOnlyAtTheNextFullLook) {
  TempFolder folder;
  folder.write("app.log", "old content");
  auto probe = makeFileProbe(folder.wide("app.log"), false, PathLocation::Local);
  PathObservation first = probe->observe(true);
  ASSERT_TRUE(first.exists);
  EXPECT_EQ(first.size, 11u);

  ASSERT_EQ(std::rename(folder.path("app.log").c_str(), folder.path("app.log.1").c_str()), 0);
  folder.write("app.log", "new");
  folder.write("app.log.1", "old content grown");

  // A fast look still reads the renamed file through the kept handle.
  PathObservation fast = probe->observe(false);
  EXPECT_TRUE(fast.exists);
  EXPECT_EQ(fast.identity, first.identity);
  // The renamed file has 17 bytes after its rewrite and the new file at the path has 3, so the
  // size alone tells which one was read.
  EXPECT_EQ(fast.size, 17u);

  PathObservation full = probe->observe(true);
  EXPECT_TRUE(full.exists);
  EXPECT_NE(full.identity, first.identity);
  EXPECT_EQ(full.size, 3u);
  // Fast looks now follow the new file.
  folder.write("app.log", "newer");
  PathObservation after = probe->observe(false);
  EXPECT_EQ(after.identity, full.identity);
  EXPECT_EQ(after.size, 5u);
}

TEST(FileProbeTest, TruncationKeepsTheIdentity) {
  TempFolder folder;
  folder.write("a.log", "0123456789");
  auto probe = makeFileProbe(folder.wide("a.log"), false, PathLocation::Local);
  PathObservation before = probe->observe(true);
  // Cuts the same file in place, so the size changes but not the identity, by the kept handle as
  // well as by name.
  ASSERT_EQ(::truncate(folder.path("a.log").c_str(), 4), 0);
  for (bool full : {false, true}) {
    PathObservation after = probe->observe(full);
    EXPECT_TRUE(after.exists) << full;
    EXPECT_EQ(after.identity, before.identity) << full;
    EXPECT_EQ(after.size, 4u) << full;
  }
}

TEST(FileProbeTest, DeletedFileIsMissingAtTheFullLookAndTheHandleIsDropped) {
  TempFolder folder;
  folder.write("a.log", "abc");
  auto probe = makeFileProbe(folder.wide("a.log"), false, PathLocation::Local);
  ASSERT_TRUE(probe->observe(true).exists);
  ASSERT_EQ(::unlink(folder.path("a.log").c_str()), 0);
  // unlink takes away only the name; the open handle could still read the file, so it takes a look
  // by path to see that it is gone.
  PathObservation gone = probe->observe(true);
  EXPECT_FALSE(gone.exists);
  EXPECT_EQ(gone.error, static_cast<std::uint32_t>(ENOENT));
  // With the handle closed a fast look must look by name too.
  EXPECT_FALSE(probe->observe(false).exists);
  // The folder that held the file is still there, and that is enough to count as available.
  EXPECT_EQ(probe->checkAvailability(), 0u);
}

TEST(FileProbeTest, NetworkErrorOnlyWhenTheShareRootIsUnreachable) {
  TempFolder folder;
  struct Case {
    const char* label;
    bool isFolder;
    PathLocation location;
    std::u16string root;
    std::uint32_t expected;
  };
  const std::u16string missingRoot = folder.wide("no-such-mount");
  // The path is missing in every case, and the root decides the error: only a network path whose
  // root is gone too gives kNetworkPathNotFound. The local case has the same missing root and
  // still reports ENOENT.
  const Case cases[] = {
      {"file, root gone", false, PathLocation::Network, missingRoot, kNetworkPathNotFound},
      {"file, root there", false, PathLocation::Network, folder.wide(), ENOENT},
      {"file, local", false, PathLocation::Local, missingRoot, ENOENT},
      {"folder, root gone", true, PathLocation::Network, missingRoot, kNetworkPathNotFound},
      {"folder, root there", true, PathLocation::Network, folder.wide(), ENOENT},
  };
  for (const Case& c : cases) {
    auto probe = makeFileProbe(folder.wide("missing/a.log"), c.isFolder, c.location, c.root);
    PathObservation seen = probe->observe(true);
    EXPECT_FALSE(seen.exists) << c.label;
    EXPECT_EQ(seen.error, c.expected) << c.label;
    EXPECT_EQ(probe->checkAvailability(), c.expected) << c.label;
  }
  EXPECT_TRUE(isNetworkError(kNetworkPathNotFound));
}

TEST(FileProbeTest, FolderSizeIsItsLastWriteTimeAndMovesWithEntries) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path("logs"));
  // Pin the folder's time in the past so that the change is visible on any clock granularity.
  const timeval past[2] = {{1'000'000, 0}, {1'000'000, 0}};
  ASSERT_EQ(::utimes(folder.path("logs").c_str(), past), 0);
  auto probe = makeFileProbe(folder.wide("logs"), true, PathLocation::Local);
  PathObservation before = probe->observe(true);
  ASSERT_TRUE(before.exists);
  EXPECT_EQ(before.identity, fileIdentityOf(folder.wide("logs")).identity);

  // A new entry updates the folder's last write time, which the size field carries, so even a fast
  // look sees it.
  folder.write("logs/new.log", "x");
  PathObservation added = probe->observe(false);
  EXPECT_TRUE(added.exists);
  EXPECT_EQ(added.identity, before.identity);
  EXPECT_GT(added.size, before.size);

  std::filesystem::remove_all(folder.path("logs"));
  PathObservation vanished = probe->observe(true);
  EXPECT_FALSE(vanished.exists);
  EXPECT_EQ(vanished.error, static_cast<std::uint32_t>(ENOENT));
}

TEST(FileProbeTest, ShareRootIsTheMountPoint) {
  // The table writes the space in a mount point as \040, which has to be decoded before comparing.
  // Both mount points are prefixes of the first path, and the longer one wins; a relative path
  // belongs to none.
  const std::string table =
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "40 22 0:50 / /mnt/srv\\040share rw - cifs //srv/share rw\n";
  EXPECT_EQ(mountPointOfIn(u"/mnt/srv share/a/b.log", table), u"/mnt/srv share");
  EXPECT_EQ(mountPointOfIn(u"/var/log/a.log", table), u"/");
  EXPECT_EQ(mountPointOfIn(u"logs/a.log", table), u"");
  EXPECT_EQ(shareRootOf(u"logs/a.log"), u"");
  // No table is passed here, so the answer depends on the machine and the test asks only for a
  // root that is not empty.
  EXPECT_FALSE(shareRootOf(u"/tmp/a.log").empty());
}

}  // namespace
}  // namespace qv
