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

TEST(TrayTooltipTest, ALongTooltipIsCutToWhatTheNotificationAreaHolds) {
  TrayTooltipInfo info;
  info.unreadAlerts = 5;
  info.highestSeverity = std::u16string(200, u'x');
  EXPECT_EQ(trayTooltipText(info).size(), 127u);
}

}  // namespace
}  // namespace qv::app
