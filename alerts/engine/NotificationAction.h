#pragma once
// The notify action of an alert: a desktop notification through the notification service, at most one a
// second, with the matching text only when the user allows it.

#include <cstdint>
#include <functional>
#include <string>

#include "alerts/definitions/AlertDefinition.h"
#include "alerts/engine/AlertEvent.h"

namespace qv {

struct NotificationRequest {
  std::u16string title;
  std::u16string text;
  std::uint64_t target = 0;  // the event's sequence number, so a click can lead to the event

  friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

class INotificationService {
 public:
  virtual ~INotificationService() = default;
  // Whether the notification was shown.
  virtual bool notify(const NotificationRequest& request) = 0;
};

// The title and text of an event's notification. `severity` is the alert's.
NotificationRequest showAlertToast(const AlertEvent& event, const AlertRule& rule, AlertSeverity severity,
                                   bool showText);

class NotificationAction final : public IAlertAction {
 public:
  // `severityOf` gives an alert's severity by its number; `showText` the setting that allows the matching
  // text; `clock` the current UTC time. Any of them may be empty.
  NotificationAction(INotificationService& service, std::function<AlertSeverity(std::uint32_t)> severityOf,
                     std::function<bool()> showText, std::function<std::int64_t()> clock);

  std::uint32_t kind() const override { return kAlertActionNotify; }
  void onAlert(const AlertEvent& event, const AlertRule& rule) override;

 private:
  INotificationService& service_;
  std::function<AlertSeverity(std::uint32_t)> severityOf_;
  std::function<bool()> showText_;
  std::function<std::int64_t()> clock_;
  std::int64_t lastShown_ = 0;
};

}  // namespace qv
