#include <gtest/gtest.h>

#include <string>

#include "app/alertsnotify/TrayTooltip.h"

namespace qv::app {
namespace {

// The second line says what is monitored; the third the first of unread alerts, new incidents and
// active rules that is not zero.
TEST(TrayTooltipTest, SaysWhatIsMonitoredAndWhatWaits) {
  struct Case {
    TrayTooltipInfo info;
    std::u16string expected;
  };
  const Case cases[] = {
      {{1, 0, 0, false, 0, u""}, u"Varnek\nMonitoring 1 file"},
      {{3, 2, 0, false, 0, u""}, u"Varnek\nMonitoring 3 files\n2 alert rules active"},
      {{3, 2, 1, true, 4, u"Error"}, u"Varnek\nMonitoring paused\n1 unread alert (highest: Error)"},
      {{0, 1, 0, false, 4, u"Critical"}, u"Varnek\nMonitoring 0 files\n4 new incidents (highest: Critical)"},
  };
  for (const Case& c : cases) EXPECT_EQ(trayTooltipText(c.info), c.expected);
}

// The severity named is the highest whose counter is not zero, whatever the lower ones hold.
TEST(TrayTooltipTest, HighestNonZeroLooksFromTheTopDown) {
  EXPECT_EQ(highestNonZero({0, 2, 0, 0}), 1u);
  EXPECT_EQ(highestNonZero({5, 0, 0, 1}), 3u);
  EXPECT_EQ(highestNonZero({7, 0, 0, 0}), 0u);
  EXPECT_EQ(highestNonZero({0, 0, 0, 0}), std::nullopt);
}

TEST(TrayTooltipTest, ALongTooltipIsCutToWhatTheNotificationAreaHolds) {
  TrayTooltipInfo info;
  info.unreadAlerts = 5;
  info.highestSeverity = std::u16string(200, u'x');
  const std::u16string cut = trayTooltipText(info);
  EXPECT_EQ(cut.size(), 127u);
  EXPECT_EQ(cut.back(), u'\u2026');
  EXPECT_EQ(cut[125], u'x');

  // A pair of surrogates is never split: the tip is cut before it.
  const std::u16string head = trayTooltipText(TrayTooltipInfo{.unreadAlerts = 5, .highestSeverity = u""});
  std::u16string severity;
  while (head.size() + std::u16string(u" (highest: ").size() + severity.size() < 125) severity += u'x';
  severity += u"\U0001F525\U0001F525";
  info.highestSeverity = severity;
  const std::u16string paired = trayTooltipText(info);
  EXPECT_EQ(paired.size(), 126u);
  EXPECT_EQ(paired.back(), u'\u2026');
  EXPECT_FALSE(paired[124] >= 0xD800 && paired[124] <= 0xDBFF);
}

}  // namespace
}  // namespace qv::app
