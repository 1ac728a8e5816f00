#pragma once
// A notification service whose work the window supplies: the alert notifications go through the
// frame, which decides whether this window shows them at all.

#include <functional>
#include <utility>

#include "alerts/engine/NotificationAction.h"

namespace qv::app {

class FunctionNotifier final : public INotificationService {
 public:
  explicit FunctionNotifier(std::function<bool(const NotificationRequest&)> show) : show_(std::move(show)) {}

  bool notify(const NotificationRequest& request) override { return show_ && show_(request); }

 private:
  std::function<bool(const NotificationRequest&)> show_;
};

}  // namespace qv::app
