/*
 * Checks the wording of an alert's notification and how often one may be shown. showAlertToast is
 * called directly for the texts; NotificationAction runs against a recording notifier with
 * severity, text setting and clock passed in as callbacks, so the test moves time by changing a
 * local variable.
 */
#include "alerts/engine/NotificationAction.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class RecordingNotifier : public INotificationService {
 public:
  bool notify(const NotificationRequest& request) override {
    shown.push_back(request);
    return true;
  }
  std::vector<NotificationRequest> shown;
};

AlertEvent eventOf(std::uint64_t count, bool aggregated) {
  AlertEvent event;
  event.sequence = 12;
  event.rule = 3;
  event.file = u"app.log";
  event.count = count;
  event.aggregated = aggregated;
  event.location.time = 1;
  event.location.text = u"ERROR disk full";
  return event;
}

AlertRule ruleNamed(std::u16string name) {
  AlertRule rule;
  rule.id = 3;
  rule.name = std::move(name);
  rule.pattern = u"disk full";
  rule.intervalMs = 4'500;
  return rule;
}

TEST(NotificationActionTest, TextsOfANotification) {
  const AlertRule rule = ruleNamed(u"Disk");
  const auto single = showAlertToast(eventOf(1, false), rule, AlertSeverity::error, true);
  EXPECT_EQ(single.title, u"Varnek \u2014 Error: Disk");
  EXPECT_EQ(single.text, u"app.log\nERROR disk full");
  EXPECT_EQ(single.target, 12u);
  // Without a name the rule's pattern stands in for it, and the false flag keeps the matched line
  // out of the text.
  EXPECT_EQ(showAlertToast(eventOf(1, false), ruleNamed(u""), AlertSeverity::info, false).text,
            u"Alert \"disk full\" triggered in app.log");
  // The interval of 4'500 ms reads as 5 s, so the part second is not cut off.
  EXPECT_EQ(showAlertToast(eventOf(7, true), rule, AlertSeverity::critical, true).text,
            u"7 matches in app.log during the last 5 s");
  const auto longOne =
      showAlertToast(eventOf(1, false), ruleNamed(std::u16string(100, u'n')), AlertSeverity::info, true);
  // The ellipsis counts towards the 63 units.
  EXPECT_EQ(longOne.title.size(), 63u);
  EXPECT_EQ(longOne.title.back(), u'\u2026');
}

TEST(NotificationActionTest, AtMostOneNotificationASecond) {
  RecordingNotifier notifier;
  std::int64_t now = 100'000'000;
  bool showText = false;
  NotificationAction action(
      notifier, [](std::uint32_t) { return AlertSeverity::warning; }, [&] { return showText; },
      [&] { return now; });
  const AlertRule rule = ruleNamed(u"Disk");
  action.onAlert(eventOf(1, false), rule);
  // The clock ticks in 100 ns: 9'999'999 is one tick short of a second, and the next tick
  // completes it. The event held back does not restart the wait.
  now += 9'999'999;
  action.onAlert(eventOf(1, false), rule);
  now += 1;
  action.onAlert(eventOf(1, false), rule);
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[0].text, u"Alert \"Disk\" triggered in app.log");  // the setting hides the text
}

}  // namespace
}  // namespace qv
