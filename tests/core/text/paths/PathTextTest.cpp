/*
 * Runs tables of UTF-16 paths through the path helpers and compares each result with a literal.
 * Expected values for relative input are built from the process's current directory, so the test
 * does not depend on where it is started.
 */
#include "core/text/paths/PathText.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(PathText, AbsolutePathResolvesNamesLexically) {
  // The root directory already ends in a slash, so the table spells that case as "/y" where cwd +
  // u"/y" would give "//y".
  const std::u16string cwd = utf8ToUtf16(std::filesystem::current_path().string());
  struct Case {
    std::u16string path, absolute;
  };
  const Case cases[] = {
      {u"/a/b/c", u"/a/b/c"},
      {u"/a//b/./c/", u"/a/b/c"},
      {u"/a/b/../../../c", u"/c"},
      {u"/..", u"/"},
      {u"/", u"/"},
      {u"", u""},
      {u"x/../y", cwd == u"/" ? u"/y" : cwd + u"/y"},
      {u".", cwd},
  };
  for (const auto& c : cases) EXPECT_EQ(absolutePath(c.path), c.absolute) << toUtf8(c.path);
}

TEST(PathText, WithinFallsAtASlashAndComparesExactly) {
  struct Case {
    std::u16string_view path, folder;
    bool within;
  };
  // "/a/bc" begins with the characters of "/a/b" but has no slash after them, so a plain prefix
  // test would wrongly accept it.
  constexpr Case kCases[] = {
      {u"/a/b", u"/a/b", true},   {u"/a/b/c", u"/a/b", true}, {u"/a/b/c", u"/a/b/", true},
      {u"/a/bc", u"/a/b", false}, {u"/a", u"/a/b", false},    {u"/A/b/c", u"/a/b", false},
      {u"/anything", u"/", true}, {u"/a/b", u"", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(isPathWithin(c.path, c.folder), c.within) << toUtf8(c.path) << " in " << toUtf8(c.folder);
  }
  EXPECT_EQ(joinPath(u"/a", u"b"), u"/a/b");
  EXPECT_EQ(joinPath(u"/a/", u"b"), u"/a/b");
  EXPECT_EQ(joinPath(u"", u"b"), u"b");
  EXPECT_EQ(trimTrailingSeparators(u"/a//"), u"/a");
  EXPECT_EQ(trimTrailingSeparators(u"//"), u"/");
}

}  // namespace
}  // namespace qv
