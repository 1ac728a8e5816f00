/*
 * Checks three separate rules for file masks: how a typed list is cut into masks, which masks
 * could reach outside the searched folder, and which wildcard characters are refused with a
 * message. Each test feeds literal UTF-16 text to one function.
 */
#include "search/checks/FileMasks.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

TEST(FileMasks, SplitsAtSemicolonsAndCommasDroppingBlanks) {
  EXPECT_EQ(splitMaskList(u"*.log; \t;*.txt"), (std::vector<std::u16string>{u"*.log", u"*.txt"}));
  EXPECT_EQ(splitMaskList(u" a.log ,b*.log,"), (std::vector<std::u16string>{u"a.log", u"b*.log"}));
  EXPECT_TRUE(splitMaskList(u"").empty());
  EXPECT_TRUE(splitMaskList(u" ; , ").empty());
}

TEST(FileMasks, MasksThatLeaveTheFolder) {
  struct Case {
    std::u16string_view mask;
    bool stays;
  };
  constexpr Case kCases[] = {
      {u"..\\*.log", false},    {u"C:*.log", false},    {u"\\\\server\\*.log", false},
      {u"//host/*.log", false}, {u"a/../b.log", false}, {u"logs/..", false},
      {u"*.log", true},         {u"sub/*.log", true},   {u"..log", true},
      {u"a..b/*.log", true},    {u"/abs/*.log", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(maskStaysInFolder(c.mask), c.stays) << toUtf8(c.mask);
}

TEST(FileMasks, RangesAndListsAreRefusedStarsAndQuestionMarksAccepted) {
  for (std::u16string_view mask : {u"u_ex2611[5-8].log", u"app{1,2}.log", u"a]", u"b}"}) {
    const std::u16string problem = test::problemOf(checkFileMaskSyntax(mask));
    EXPECT_TRUE(problem.starts_with(u"the file mask \"" + std::u16string(mask) + u"\" uses [ ] or { } - "))
        << toUtf8(problem);
    // The closing example is the same for each refused mask, not built from the mask that was
    // typed.
    EXPECT_TRUE(problem.ends_with(u"(u_ex26115*.log;u_ex26116*.log)"));
  }
  EXPECT_TRUE(checkFileMaskSyntax(u"u_ex2611??.log"));
  EXPECT_TRUE(checkFileMaskSyntax(u"*.log"));
}

}  // namespace
}  // namespace qv
