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

      // A share reached reads every line, so that a later combined line still says so.
      std::size_t access = 0;
      bool combinedAll = false;
      for (std::u16string_view line : sample) access += looksLikeAccessLogLine(line, combinedAll);
      const bool wanted = count == 0 ? 0.0 >= share : static_cast<double>(access) / count >= share;
      bool combined = false;
      EXPECT_EQ(accessLogLinesReach(sample, share, combined), wanted) << count << " " << share;
      if (wanted) {
        EXPECT_EQ(combined, combinedAll) << count << " " << share;
      }
    }
  }
}

}  // namespace
}  // namespace qv
