// The shares detection settles early: each answer is the full share's comparison, for every length of a
// sample that mixes matching and other lines, and at every threshold detection uses.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "formats/detection/DetectionTests.h"
#include "formats/families/LineRecognisers.h"

namespace qv {
namespace {

bool startsWithTimestampOrBlank(std::u16string_view line) {
  return !line.empty() && (isSpaceOrTab(line[0]) || startsWithTimestamp(line));
}

TEST(ShareReachTest, SettledEarlyAsTheWholeShareAnswers) {
  // Runs of matching lines and of others, so that some prefixes just reach a threshold and some just miss.
  const std::vector<std::u16string_view> lines = {
      u"2024-03-11 08:00:00 CEF:0|a|b|1|2|x|3|",
      u"2024-03-11 08:00:01 LEEF:1.0|a|b|1|",
      u"  continued",
      u"plain text",
      u"10.0.0.7 - - [11/Mar/2024:08:00:00 +0000] \"GET / HTTP/1.1\" 200 512 \"-\" \"curl\"",
      u"2024-03-11 08:00:02 LEEF:1.0|a|b|1| CEF:0|c|",
      u"10.0.0.8 - - [11/Mar/2024:08:00:01 +0000] \"GET /a HTTP/1.1\" 404 0",
      u"2024-03-11 08:00:03 a=1 b=2 c=3",
      u"",
      u"2024-03-11 08:00:04 CEF:0|a|b|1|2|x|3|",
  };
  const double shares[] = {0.0, 0.1, 0.25, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
  const LineTest tests[] = {startsWithTimestampOrBlank, looksLikeKeyValueLine, beginsWithDate};
  for (std::size_t count = 0; count <= lines.size(); ++count) {
    const SampleLines sample(lines.data(), count);
    const CefLeefShares cefLeef = cefLeefLineShares(sample);
    for (const double share : shares) {
      for (const LineTest test : tests)
        EXPECT_EQ(lineShareReaches(sample, test, share), lineShare(sample, test) >= share)
            << count << " " << share;
      EXPECT_EQ(timestampOrContinuationLinesReach(sample, share),
                lineShare(sample, startsWithTimestampOrBlank) >= share);
      const CefLeefReach reach = cefLeefLinesReach(sample, share);
      EXPECT_EQ(reach.cef, cefLeef.cef >= share) << count << " " << share;
      EXPECT_EQ(reach.leef, cefLeef.leef >= share) << count << " " << share;
    }
  }
}

TEST(ShareReachTest, AccessLogShareReadsEveryLineForTheCombinedLayout) {
  // The combined line comes after a common one, so a reading that stopped at the first match misses it.
  const std::vector<std::u16string_view> lines = {
      u"10.0.0.8 - - [11/Mar/2024:08:00:01 +0000] \"GET /a HTTP/1.1\" 404 0",
      u"plain text",
      u"10.0.0.7 - - [11/Mar/2024:08:00:00 +0000] \"GET / HTTP/1.1\" 200 512 \"-\" \"curl\"",
      u"10.0.0.9 - - [11/Mar/2024:08:00:02 +0000] \"GET /b HTTP/1.1\" 200 1",
  };
  struct Case {
    std::size_t count;
    double share;
    bool combined;
  };
  constexpr Case kCases[] = {
      {0, 0.0, false}, {1, 1.0, false}, {2, 0.5, false}, {3, 2.0 / 3, true}, {4, 0.75, true}};
  for (const Case& c : kCases) {
    bool combined = false;
    EXPECT_DOUBLE_EQ(accessLogLineShare(SampleLines(lines.data(), c.count), combined), c.share) << c.count;
    EXPECT_EQ(combined, c.combined) << c.count;
  }
}

}  // namespace
}  // namespace qv
