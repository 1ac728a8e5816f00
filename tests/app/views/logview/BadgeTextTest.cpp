/*
 * Checks the whole badge string that badgeText builds for a table of view states, separator,
 * plural and digit grouping included.
 */
#include "app/views/logview/BadgeText.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

TEST(BadgeTextTest, LiveOrPausedWithWhatArrivedSince) {
  struct Case {
    bool paused;
    bool showNewLines;
    // A known count wins over the bytes; without one the bytes are shown, so 2'048 reads "+2.00 KB
    // new" and 0 adds nothing.
    std::optional<std::uint64_t> lines;
    std::uint64_t bytes;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {false, true, 5, 100, u"LIVE"},
      {true, true, std::nullopt, 0, u"PAUSED"},
      {true, true, 1, 10, u"PAUSED  \u00B7  +1 new line"},
      {true, true, 2, 20, u"PAUSED  \u00B7  +2 new lines"},
      {true, true, 12'345, 99'999, u"PAUSED  \u00B7  +12,345 new lines"},
      {true, true, std::nullopt, 2'048, u"PAUSED  \u00B7  +2.00 KB new"},
      {true, false, 2, 20, u"PAUSED"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(badgeText(c.paused, c.showNewLines, c.lines, c.bytes), c.expected) << toUtf8(c.expected);
  }
}

}  // namespace
}  // namespace qv::app
