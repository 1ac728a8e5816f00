/*
 * Exercises the `sys` file functions on real files: opening, reading at an offset, renaming,
 * removing, and describing paths and folder entries. Failures come back as values that carry a
 * kind, the errno code and the context text the caller passed in, and the tests check these parts.
 * Paths go in as UTF-16 and are turned into native bytes first.
 */
#include "core/system/FileCalls.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "core/system/FileFacts.h"
#include "core/system/FolderEntries.h"
#include "core/system/SystemPath.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

TEST(FileCalls, PathsWithANulAreRefusedBeforeAnyCall) {
  std::u16string path = u"/etc/hostname";
  // The NUL is appended on its own because a literal read through a pointer would end at it.
  path += u'\0';
  path += u"x";
  // System calls stop at the first NUL, so this path would silently become `/etc/hostname`, a
  // different file.
  auto native = sys::systemPath(path, "step");
  ASSERT_FALSE(native);
  EXPECT_EQ(native.error(), (Error{ErrorKind::InvalidArgument, EINVAL, "step"}));
  EXPECT_STREQ(native.error().context, "step");
  // U+00E9 takes two bytes in UTF-8, C3 A9.
  EXPECT_EQ(sys::systemPath(u"/tmp/\u00e9", "step").value(), "/tmp/\xc3\xa9");

  auto opened = sys::openFile(path, O_RDONLY, 0, "open");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, ErrorKind::InvalidArgument);
  EXPECT_FALSE(sys::factsOfPath(path, true, "facts"));
}

TEST(FileCalls, WritesReadsAndRenames) {
  TempFolder temp;
  auto file = sys::openFile(temp.wide("a"), O_RDWR | O_CREAT | O_EXCL, 0600, "create");
  ASSERT_TRUE(file);
  ASSERT_TRUE(sys::writeAll(file->get(), "0123456789", "write"));
  ASSERT_TRUE(sys::syncFile(file->get(), "sync"));

  char buffer[16] = {};
  // The file has 10 bytes, so from offset 4 only 6 of the 16 asked for exist. Reaching the end is
  // a short count and no error, and the position left by the write plays no part.
  EXPECT_EQ(sys::readFullyAt(file->get(), buffer, sizeof buffer, 4, "read").value(), 6u);
  EXPECT_EQ(std::string_view(buffer, 6), "456789");
  EXPECT_EQ(sys::readAt(file->get(), buffer, 4, 100, "read").value(), 0u);  // past the end
  EXPECT_EQ(sys::factsOfHandle(file->get(), "facts")->size, 10u);

  // `O_EXCL` makes creation fail when the name is taken, instead of opening the existing file.
  auto again = sys::openFile(temp.wide("a"), O_WRONLY | O_CREAT | O_EXCL, 0600, "create");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, static_cast<std::uint32_t>(EEXIST));
  EXPECT_STREQ(again.error().context, "create");

  temp.write("b", "other");
  // The refused rename must leave the target's content alone; `renameFile` below replaces it.
  Status kept = sys::renameNoReplace(temp.wide("a"), temp.wide("b"), "move");
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error().code, static_cast<std::uint32_t>(EEXIST));
  EXPECT_EQ(temp.read("b"), "other");
  ASSERT_TRUE(sys::renameFile(temp.wide("a"), temp.wide("b"), "move"));
  EXPECT_EQ(temp.read("b"), "0123456789");

  // The descriptor follows the file to its new name.
  EXPECT_EQ(sys::pathOfHandle(file->get(), "path", "too long").value(), temp.wide("b"));
  ASSERT_TRUE(sys::removeFile(temp.wide("b"), "remove"));
  // Removing a missing file is reported as `NotFound`, not passed over as done.
  Status gone = sys::removeFile(temp.wide("b"), "remove");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), (Error{ErrorKind::NotFound, ENOENT, "remove"}));
}

TEST(FileCalls, LinksAreDescribedAsLinksUnlessFollowed) {
  TempFolder temp;
  temp.write("target", "12345");
  std::filesystem::create_symlink(temp.path("target"), temp.path("link"));
  std::filesystem::create_directory(temp.path("sub"));
  // Opening a pipe for reading blocks until a writer comes, so a listing that opened its entries
  // could hang here.
  ASSERT_EQ(::mkfifo(temp.path("pipe").c_str(), 0600), 0);

  EXPECT_TRUE(sys::factsOfPath(temp.wide("link"), false, "facts")->isLink());
  auto followed = sys::factsOfPath(temp.wide("link"), true, "facts");
  EXPECT_TRUE(followed->isRegular());
  // 5 is the length of the target's text, so the facts are those of the target and not of the
  // link.
  EXPECT_EQ(followed->size, 5u);

  std::map<std::string, std::uint32_t> kinds;
  ASSERT_TRUE(
      sys::forEachFolderEntry(temp.wide(), "list", [&](std::string_view name, const sys::FileFacts& facts) {
        // `mode` also holds the permission bits; the mask leaves the type alone. Comparing whole
        // maps also shows that "." and ".." are not reported.
        kinds[std::string(name)] = facts.mode & S_IFMT;
        return true;
      }));
  const std::map<std::string, std::uint32_t> expected = {
      {"link", S_IFLNK}, {"pipe", S_IFIFO}, {"sub", S_IFDIR}, {"target", S_IFREG}};
  EXPECT_EQ(kinds, expected);
  // The types the folder records beside the names are the types the entries' facts give.
  std::map<std::string, std::uint32_t> types;
  ASSERT_TRUE(sys::forEachFolderEntryType(temp.wide(), "list", [&](std::string_view name, unsigned mode) {
    types[std::string(name)] = mode;
    return true;
  }));
  EXPECT_EQ(types, expected);
  // A missing folder is an error, so callers can tell it from an empty one.
  Status missing = sys::forEachFolderEntry(temp.wide("none"), "list", [](auto, const auto&) { return true; });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (Error{ErrorKind::NotFound, ENOENT, "list"}));
  Status missingTypes =
      sys::forEachFolderEntryType(temp.wide("none"), "list", [](auto, auto) { return true; });
  ASSERT_FALSE(missingTypes);
  EXPECT_EQ(missingTypes.error(), (Error{ErrorKind::NotFound, ENOENT, "list"}));
}

}  // namespace
}  // namespace qv
