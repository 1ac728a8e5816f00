/*
 * Checks how a "delay:folder" option is parsed and which paths count as lying below the slow
 * folder. Parsing only returns a value, while setSlowIoSimulation changes a setting that
 * isUnderSlowIoFolder reads. That setting outlives a test, so it is cleared with an empty folder
 * at the end.
 */
#include "sources/file/SlowIo.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "sources/file/PathHelpers.h"

namespace qv {
namespace {

TEST(SlowIoTest, OptionValue) {
  struct Case {
    std::u16string_view value;
    std::int64_t delayMs;  // 0: refused
    std::u16string_view folder;
  };
  // The limit applies to the value and not to the digits: "000060000" passes, 60001 does not, and
  // a number too long for 64 bits is refused and does not wrap.
  constexpr Case kCases[] = {
      {u"250:/srv/slow", 250, u"/srv/slow"},
      {u"1:/a/../b", 1, u"/b"},
      {u"60000:/x:y", 60000, u"/x:y"},  // only the first ":" splits
      {u"000060000:/x", 60000, u"/x"},
      {u"0:/x", 0, u""},
      {u"60001:/x", 0, u""},
      {u"99999999999999999999999:/x", 0, u""},
      {u"-5:/x", 0, u""},
      {u"5:", 0, u""},
      {u":/x", 0, u""},
      {u"5", 0, u""},
      {u"5ms:/x", 5, u"/x"},  // read up to the first non-digit
      {u"500x:/x", 500, u"/x"},
      {u"x500:/x", 0, u""},
      {u"60001x:/x", 0, u""},
      {u"", 0, u""},
  };
  for (const auto& c : kCases) {
    auto option = parseSlowIoOption(c.value);
    if (c.delayMs == 0) {
      EXPECT_FALSE(option) << toUtf8(c.value);
      continue;
    }
    ASSERT_TRUE(option) << toUtf8(c.value);
    EXPECT_EQ(option->delayMs, c.delayMs);
    EXPECT_EQ(option->folder, c.folder);
  }
  auto relative = parseSlowIoOption(u"5:slow");
  ASSERT_TRUE(relative);
  // A relative folder is completed from the current folder.
  EXPECT_EQ(relative->folder, fullPathName(u"slow"));
  EXPECT_EQ(relative->folder.front(), u'/');
}

TEST(SlowIoTest, WhichPathsLieBelowTheFolder) {
  setSlowIoSimulation(u"/srv/slow", 5);
  EXPECT_TRUE(isUnderSlowIoFolder(u"/srv/slow/a.log"));
  EXPECT_TRUE(isUnderSlowIoFolder(u"/srv/slow/x/y.log"));
  // The folder does not lie below itself, and a longer name such as "slower" is no match.
  EXPECT_FALSE(isUnderSlowIoFolder(u"/srv/slow"));
  EXPECT_FALSE(isUnderSlowIoFolder(u"/srv/slow/"));
  EXPECT_FALSE(isUnderSlowIoFolder(u"/srv/slower/a.log"));
  EXPECT_FALSE(isUnderSlowIoFolder(u"/srv/SLOW/a.log"));
  setSlowIoSimulation(u"/srv/slow/", 5);  // a trailing "/" is not doubled
  EXPECT_TRUE(isUnderSlowIoFolder(u"/srv/slow/a.log"));
  setSlowIoSimulation(u"", 0);
  EXPECT_FALSE(isUnderSlowIoFolder(u"/srv/slow/a.log"));
}

}  // namespace
}  // namespace qv
