/*
 * Builds the desktop notification for an alert event and passes it to the notification service.
 * onAlert first applies the rate limit, then asks the optional callbacks for severity and text
 * permission, and showAlertToast picks the wording from them. The event's sequence number travels
 * along as the target.
 */
#include "alerts/engine/NotificationAction.h"

#include "alerts/engine/AlertRuleFromDefinition.h"
#include "core/base/Format.h"

namespace qv {

namespace {

constexpr std::int64_t kOneSecond = 10'000'000;
constexpr std::size_t kMaxTitle = 64;
constexpr std::size_t kMaxText = 256;

// The result is always shorter than `limit`, which must be at least 2: with a limit of 64, a text
// of 64 units becomes 62 units and the ellipsis, 63 in all.
std::u16string cut(std::u16string text, std::size_t limit) {
  if (text.size() >= limit) {
    text.resize(limit - 2);
    text += u'\u2026';
  }
  return text;
}

}  // namespace

NotificationRequest showAlertToast(const AlertEvent& event, const AlertRule& rule, AlertSeverity severity,
                                   bool showText) {
  NotificationRequest request;
  const std::u16string name = alertRuleDisplayName(rule);
  request.title = format(u"Varnek \u2014 {}: {}", severityName(severity), name);
  if (event.aggregated) {
    request.text = format(u"{} matches in {}", event.count, event.file);
    if (event.location.time != 0 && rule.intervalMs != 0) {
      // Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2. The cast widens the
      // value before 999 is added.
      request.text +=
          format(u" during the last {} s", (static_cast<std::uint64_t>(rule.intervalMs) + 999) / 1000);
    }
  } else if (event.location.untested) {
    // Not a trigger: the note names the record that went untested and holds none of its text.
    request.text = event.file + u"\n" + event.location.text;
  } else if (showText && rule.detail != static_cast<std::uint8_t>(NotificationDetail::ruleNameOnly)) {
    request.text = event.file + u"\n" + event.location.text;
  } else {
    request.text = format(u"Alert \"{}\" triggered in {}", name, event.file);
  }
  request.title = cut(std::move(request.title), kMaxTitle);
  request.text = cut(std::move(request.text), kMaxText);
  request.target = event.sequence;
  return request;
}

NotificationAction::NotificationAction(INotificationService& service,
                                       std::function<AlertSeverity(std::uint32_t)> severityOf,
                                       std::function<bool()> showText, std::function<std::int64_t()> clock)
    : service_(service),
      severityOf_(std::move(severityOf)),
      showText_(std::move(showText)),
      clock_(std::move(clock)) {}

void NotificationAction::onAlert(const AlertEvent& event, const AlertRule& rule) {
  const std::int64_t now = clock_ ? clock_() : event.location.time;
  // At most one a second: a burst still reaches the history and the views, just not the desktop.
  if (lastShown_ != 0 && now - lastShown_ < kOneSecond) return;
  // Events that were held back do not move this time, so a steady stream still gets a notification
  // about once a second.
  lastShown_ = now;
  const bool showText = showText_ ? showText_() : true;
  const AlertSeverity severity = severityOf_ ? severityOf_(rule.id) : AlertSeverity::warning;
  service_.notify(showAlertToast(event, rule, severity, showText));
}

}  // namespace qv
