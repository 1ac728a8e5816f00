/*
 * Checks that balloon titles and texts within their limit stay whole, and that longer ones end in
 * an ellipsis.
 */
#include "app/alertsnotify/BalloonText.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(BalloonText, LongTextsAreCutWithAnEllipsisAndNeverSplitAPair) {
  struct Case {
    std::u16string text;
    bool title;
    std::u16string expected;
  };
  const std::u16string a63(63, u'a'), a64(64, u'a'), a255(255, u'b'), a300(300, u'b');
  // Keeping 62 units before the ellipsis would include the pair's high half, so the cut falls back
  // to 61.
  std::u16string pairAtCut(61, u'c');
  pairAtCut += u"\U0001F600xyz";  // the high half sits at index 61
  const std::vector<Case> cases = {
      {a63, true, a63},
      {a64, true, std::u16string(62, u'a') + u"\u2026"},
      {pairAtCut, true, std::u16string(61, u'c') + u"\u2026"},
      {a255, false, a255},
      {a300, false, std::u16string(254, u'b') + u"\u2026"},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.title ? fitBalloonTitle(c.text) : fitBalloonText(c.text), c.expected) << c.text.size();
  }
}

}  // namespace
}  // namespace qv::app
