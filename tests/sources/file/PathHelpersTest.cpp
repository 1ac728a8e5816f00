/*
 * Checks the path functions in two groups: those that work on the text of a path alone, and those
 * that ask the system about mounts, links and folders. The text cases are tables of inputs with
 * the expected result of each function. Location is tested against a fixed mount table first, so
 * the outcome does not depend on the machine, and then against real temporary folders. The slow
 * folder setting is shared with the location check and has to be cleared again after use.
 */
#include "sources/file/PathHelpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/text/utf/Utf.h"
#include "sources/file/SlowIo.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

TEST(PathHelpersTest, NormalFormRootAndParents) {
  struct Case {
    std::u16string_view path;
    std::u16string_view normal;
    std::u16string_view root;
    std::u16string_view parentFolder;
    std::u16string_view parentPath;
  };
  // The two parent functions differ on untidy input: for "/var//log///" parentFolder works on the
  // normal form and gives "/var", while parentPath only cuts at the last "/" and keeps
  // "/var//log//". For a bare root, parentFolder is empty but parentPath is "/". A relative path
  // has no root and no parentFolder, yet parentPath still gives "logs".
  constexpr Case kCases[] = {
      {u"/var/log/app.log", u"/var/log/app.log", u"/", u"/var/log", u"/var/log"},
      {u"/var//log///", u"/var/log", u"/", u"/var", u"/var//log//"},
      {u"/app.log", u"/app.log", u"/", u"/", u"/"},
      {u"/", u"/", u"/", u"", u"/"},
      {u"//", u"/", u"/", u"", u"/"},
      {u"logs/app.log", u"logs/app.log", u"", u"", u"logs"},
      {u"app.log", u"app.log", u"", u"", u""},
      {u"/a\\b/c", u"/a\\b/c", u"/", u"/a\\b", u"/a\\b"},  // a backslash is part of a name
      {u"", u"", u"", u"", u""},
  };
  for (const auto& c : kCases) {
    const std::string label = toUtf8(c.path);
    EXPECT_EQ(normalizePath(c.path), c.normal) << label;
    EXPECT_EQ(pathRoot(c.path), c.root) << label;
    EXPECT_EQ(parentFolder(c.path), c.parentFolder) << label;
    EXPECT_EQ(parentPath(c.path), c.parentPath) << label;
  }
}

TEST(PathHelpersTest, AncestorsNearestFirst) {
  using List = std::vector<std::u16string>;
  // The path itself is not in the list, and the root comes last.
  EXPECT_EQ(pathAncestors(u"/var/log/app.log"), (List{u"/var/log", u"/var", u"/"}));
  EXPECT_EQ(pathAncestors(u"/var//log/app.log"), (List{u"/var/log", u"/var", u"/"}));
  EXPECT_EQ(pathAncestors(u"/app.log"), (List{u"/"}));
  // A trailing "/" gives no ancestors at all, unlike the same path without it; a relative path
  // gives none either.
  EXPECT_EQ(pathAncestors(u"/var/log/"), List{});
  EXPECT_EQ(pathAncestors(u"/"), List{});
  EXPECT_EQ(pathAncestors(u"var/log/app.log"), List{});

  std::u16string deep;
  for (int i = 0; i < 100; ++i) deep += u"/d";
  // The path has 99 named ancestors and the root, but the list stops at 64. The nearest ones are
  // kept, so the front is the path less its last "/d".
  EXPECT_EQ(pathAncestors(deep).size(), 64u);
  EXPECT_EQ(pathAncestors(deep).front(), deep.substr(0, deep.size() - 2));
}

TEST(PathHelpersTest, FullAndComparableForms) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::u16string here = utf8ToUtf16(cwd);
  // Dots are resolved in the text, so none of these folders has to exist. ".." at the root stays
  // at the root.
  EXPECT_EQ(fullPathName(u"/a/./b/../c"), u"/a/c");
  EXPECT_EQ(fullPathName(u"/.."), u"/");
  EXPECT_EQ(fullPathName(u"/a/b/.."), u"/a");
  EXPECT_EQ(fullPathName(u"/a/b/."), u"/a/b");
  // A trailing "/" survives here, whereas a trailing "/." is dropped together with its slash.
  EXPECT_EQ(fullPathName(u"/a/b/"), u"/a/b/");
  EXPECT_EQ(fullPathName(u"."), here);
  EXPECT_EQ(fullPathName(u"x.log"), here + u"/x.log");
  EXPECT_EQ(fullPathName(u""), u"");

  // Made for comparing, this form also drops trailing slashes, except for the root itself. A
  // relative path gives an empty result instead of being completed from the current folder.
  EXPECT_EQ(comparablePath(u"/a/b/../c//"), u"/a/c");
  EXPECT_EQ(comparablePath(u"/"), u"/");
  EXPECT_EQ(comparablePath(u"relative/x"), u"");

  EXPECT_EQ(lastIndexOfChar(u"a/b/c", u'/'), 3);
  EXPECT_EQ(lastIndexOfChar(u"abc", u'/'), -1);
  EXPECT_EQ(lastIndexOfChar(u"", u'/'), -1);
}

// Lines in the format of Linux's mountinfo: the fifth field is the mount point and the file system
// type follows the lone "-". Fields such as "shared:1" may be absent, so the type has no fixed
// position. A space in a mount point is written as \040, and a line that does not parse must not
// spoil the others.
constexpr std::string_view kMountTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /mnt/share rw,relatime shared:9 - nfs4 server:/export rw\n"
    "31 22 0:41 / /home/me/remote rw,nosuid - fuse.sshfs me@host: rw\n"
    "32 22 0:42 / /mnt/usb rw - fuseblk /dev/sdb1 rw\n"
    "33 30 8:2 / /mnt/share/local rw - ext4 /dev/sda2 rw\n"
    "34 22 0:43 / /mnt/my\\040files rw - cifs //nas/files rw\n"
    "35 22 0:44 / /mnt/stacked rw - cifs //nas/old rw\n"
    "36 35 0:45 / /mnt/stacked rw - xfs /dev/sdc1 rw\n"
    "garbage line\n";

TEST(PathHelpersTest, LocationFromTheMountTable) {
  struct Case {
    std::u16string_view path;
    PathLocation expected;
  };
  // The deepest mount that contains the path decides: "/mnt/share/local" is ext4 inside an nfs4
  // share, so files below it are Local. Dots are resolved before the lookup, which is why
  // "/mnt/share/x/../local/a" lands there too.
  constexpr Case kCases[] = {
      {u"/var/log/syslog", PathLocation::Local},
      {u"/mnt/share", PathLocation::Network},
      {u"/mnt/share/logs/app.log", PathLocation::Network},
      {u"/mnt/sharefoo/app.log", PathLocation::Local},  // a longer name, not below the mount
      {u"/mnt/share/local/app.log", PathLocation::Local},
      {u"/mnt/share/x/../local/a", PathLocation::Local},
      {u"/home/me/remote/a.log", PathLocation::Network},
      {u"/mnt/usb/a.log", PathLocation::Local},
      {u"/mnt/my files/a.log", PathLocation::Network},
      {u"/mnt/stacked/a.log", PathLocation::Local},  // the later mount hides the earlier one
      {u"relative/a.log", PathLocation::Unknown},
      {u"", PathLocation::Unknown},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(classifyPathLocationIn(c.path, kMountTable), c.expected) << toUtf8(c.path);
  // Without even a mount for "/", nothing contains the path, so the answer is Unknown and not
  // Local.
  EXPECT_EQ(classifyPathLocationIn(u"/var/log", ""), PathLocation::Unknown);
}

TEST(PathHelpersTest, LocationOfThisMachineAndTheSlowFolder) {
  TempFolder folder;
  EXPECT_EQ(classifyPathLocation(u"a.log"), PathLocation::Unknown);
  EXPECT_EQ(classifyPathLocation(folder.wide("a.log")), PathLocation::Local);
  // Paths below the simulated slow folder count as Network, whatever the mount table says.
  setSlowIoSimulation(folder.wide(), 1);
  EXPECT_EQ(classifyPathLocation(folder.wide("a.log")), PathLocation::Network);
  // Clears the setting, which would otherwise reach later tests in this process. The same path
  // must now be Local again, so an answer given during the simulation may not outlive it.
  setSlowIoSimulation(u"", 0);
  // Asked again, as each opened search result asks, the answer is the same.
  EXPECT_EQ(classifyPathLocation(folder.wide("a.log")), PathLocation::Local);
  EXPECT_EQ(classifyPathLocation(folder.wide("b.log")), PathLocation::Local);
}

TEST(PathHelpersTest, NetworkErrors) {
  for (int code : {ESTALE, ENOTCONN, EHOSTUNREACH, ENETUNREACH, ECONNREFUSED, ETIMEDOUT}) {
    EXPECT_TRUE(isNetworkError(static_cast<std::uint32_t>(code))) << code;
  }
  // Success and ordinary file errors are not network errors; EIO is among these, although a share
  // can report it as well.
  for (int code : {0, ENOENT, ENOTDIR, EACCES, EIO}) {
    EXPECT_FALSE(isNetworkError(static_cast<std::uint32_t>(code))) << code;
  }
}

TEST(PathHelpersTest, CanonicalPathResolvesLinks) {
  TempFolder folder;
  // The temporary folder may itself be reached through a link, so the expected paths start from
  // its resolved form.
  const std::u16string real = utf8ToUtf16(std::filesystem::canonical(folder.path("")).string());
  folder.write("target.log", "x");
  std::filesystem::create_directory(folder.path("sub"));
  std::filesystem::create_symlink(folder.path("target.log"), folder.path("sub/link.log"));

  auto link = canonicalPath(folder.wide("sub/link.log"));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->path, real + u"/target.log");
  // The path and the directory flag describe the target, but this flag tells that the name asked
  // for was a link.
  EXPECT_TRUE(link->isReparsePoint);
  EXPECT_FALSE(link->isDirectory);

  auto sub = canonicalPath(folder.wide("sub/../sub/"));
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->path, real + u"/sub");
  EXPECT_TRUE(sub->isDirectory);
  EXPECT_FALSE(sub->isReparsePoint);

  // Longer than the 260 units some systems stop at.
  std::string longName(250, 'n');
  // Two names of 250 units each, because one name alone may not be much longer on common file
  // systems.
  std::filesystem::create_directories(folder.path(longName + "/" + longName));
  auto deep = canonicalPath(folder.wide(longName + "/" + longName));
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->path, real + u"/" + utf8ToUtf16(longName) + u"/" + utf8ToUtf16(longName));
}

TEST(PathHelpersTest, CanonicalPathFailuresNameTheirStep) {
  TempFolder folder;
  struct Case {
    std::u16string path;
    ErrorKind kind;
    const char* context;
  };
  // The length 8 is given so that the string keeps its embedded null and the "b" after it; without
  // it the text would end at "/tmp/a". The path of 32'001 slashes is absolute in form and is
  // refused for its length, with the same context.
  const Case kCases[] = {
      {u"relative.log", ErrorKind::InvalidArgument, "canonicalPath: not an absolute path"},
      {u"", ErrorKind::InvalidArgument, "canonicalPath: not an absolute path"},
      {std::u16string(u"/tmp/a\0b", 8), ErrorKind::InvalidArgument, "canonicalPath: not an absolute path"},
      {std::u16string(32'001, u'/'), ErrorKind::InvalidArgument, "canonicalPath: not an absolute path"},
      {folder.wide("missing.log"), ErrorKind::NotFound, "canonicalPath: not found"},
  };
  for (const auto& c : kCases) {
    auto result = canonicalPath(c.path);
    ASSERT_FALSE(result) << toUtf8(c.path);
    EXPECT_EQ(result.error().kind, c.kind) << toUtf8(c.path);
    EXPECT_STREQ(result.error().context, c.context) << toUtf8(c.path);
  }

  // A link whose target is gone exists as named but cannot be opened.
  std::filesystem::create_symlink(folder.path("gone.log"), folder.path("dangling.log"));
  auto dangling = canonicalPath(folder.wide("dangling.log"));
  ASSERT_FALSE(dangling);
  EXPECT_EQ(dangling.error().code, static_cast<std::uint32_t>(ENOENT));
  // ENOENT alone would read like a missing name; the context tells that the name was found and
  // that opening it failed.
  EXPECT_STREQ(dangling.error().context, "canonicalPath: open");
}

}  // namespace
}  // namespace qv
