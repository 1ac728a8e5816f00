/*
 * Checks how a format profile lays claim to a file, by its path and by the lines of a content
 * sample. The two claims are reported apart: the result says whether name rules exist and matched,
 * and whether content was tested, with the counts of lines behind the verdict.
 */
#include "formats/resolution/FileClaim.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Builds a profile that holds nothing but an id and match rules. By default it has no content
// pattern and one matching line is enough.
std::shared_ptr<const CompiledFormat> claimProfile(std::vector<std::u16string> extensions,
                                                   std::vector<std::u16string> names,
                                                   std::u16string content = {}, std::uint32_t minLines = 1) {
  FormatDefinition d;
  d.id = u"claims";
  d.fileMatch = FileMatch{std::move(extensions), std::move(names), std::move(content), minLines};
  return checkFormatProfile(std::move(d));
}

TEST(FileClaimTest, NameRules) {
  struct Case {
    std::shared_ptr<const CompiledFormat> format;
    std::u16string_view path;
    bool matched;
  };
  // A plain extension is compared with all that follows the first dot of the file name, while
  // *.log is a wildcard and looks at the end of the name. So app.2024.log passes the second and
  // not the first.
  const auto dotLog = claimProfile({u".log"}, {});
  const auto starLog = claimProfile({u"*.log"}, {});
  const auto access = claimProfile({}, {u"access_*.txt"});
  const Case cases[] = {
      {dotLog, u"/var/log/app.log", true},
      {dotLog, u"/var/log/app.2024.log", false},  // the extension is "2024.log"
      {starLog, u"/var/log/app.2024.log", true},
      {starLog, u"/var/log/app", false},
      {access, u"/srv/ACCESS_1.TXT", true},  // profile name rules ignore case, as extensions do
      {access, u"/srv/error_1.txt", false},
  };
  for (const auto& c : cases) {
    const FileClaim claim = matchFileClaim(*c.format, c.path, u"");
    EXPECT_TRUE(claim.hasNameRules);
    EXPECT_EQ(claim.nameMatched, c.matched) << toUtf8(c.path);
    EXPECT_FALSE(claim.contentTested);
  }
}

TEST(FileClaimTest, ContentCountsCompleteNonBlankLines) {
  struct Case {
    std::u16string_view sample;
    std::uint32_t minLines;
    bool matched;
    std::uint64_t tested;
    std::uint64_t matching;
  };
  // The matching lines must reach the smaller of minLines and the tested lines. With no tested
  // line that would be zero, yet the claim fails, as the fourth row shows. Blank lines count
  // neither as tested nor as matching.
  const Case cases[] = {
      {u"BEGIN a\r\nBEGIN b\nother\n", 2, true, 3, 2},
      {u"BEGIN a\r\nBEGIN b\nother\n", 5, false, 3, 2},  // needs the smaller of 3 and 5: all three
      {u"BEGIN a\nBEGIN b\nBEGIN c\n", 5, true, 3, 3},
      {u"BEGIN a", 1, false, 0, 0},  // a line without its end is not tested
      {u"\n\nBEGIN a\r\r\nx\n", 1, true, 2, 1},
      {u"x\ny\n", 1, false, 2, 0},
  };
  const std::u16string pattern = u"^BEGIN";
  for (const auto& c : cases) {
    const auto format = claimProfile({}, {}, pattern, c.minLines);
    const FileClaim claim = matchFileClaim(*format, u"a.log", c.sample);
    EXPECT_FALSE(claim.hasNameRules);
    // Having a content pattern is enough for this to be true, even where the sample holds no
    // complete line and linesTested is 0.
    EXPECT_TRUE(claim.contentTested);
    EXPECT_EQ(claim.contentMatched, c.matched) << toUtf8(c.sample);
    EXPECT_EQ(claim.linesTested, c.tested) << toUtf8(c.sample);
    EXPECT_EQ(claim.linesMatched, c.matching) << toUtf8(c.sample);
  }
}

TEST(FileClaimTest, AtMostSixtyFourLinesAreTested) {
  std::u16string sample;
  for (int i = 0; i < 100; ++i) sample += u"BEGIN\n";
  // The pattern is anchored at both ends, so it matches only if the line end is removed before the
  // test.
  const FileClaim claim = matchFileClaim(*claimProfile({}, {}, u"^BEGIN$"), u"a.log", sample);
  EXPECT_EQ(claim.linesTested, kMaxClaimLines);
  EXPECT_TRUE(claim.contentMatched);
}

}  // namespace
}  // namespace qv
