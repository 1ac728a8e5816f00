#pragma once
// The window's notification service: an alert's notification shown as a message of the
// notification-area icon. Where the desktop has no notification area (or in tests) a sink set in its
// place receives the requests instead.

#include <functional>
#include <memory>

#include "alerts/engine/NotificationAction.h"

class QIcon;
class QObject;
class QSystemTrayIcon;

namespace qv::app {

class TrayNotifier final : public INotificationService {
 public:
  using Sink = std::function<bool(const NotificationRequest&)>;

  // `parent` owns the icon once it is made; `onClicked` receives the target of the last shown message.
  TrayNotifier(QObject* parent, std::function<void(std::uint64_t)> onClicked);
  ~TrayNotifier() override;
  TrayNotifier(const TrayNotifier&) = delete;
  TrayNotifier& operator=(const TrayNotifier&) = delete;

  bool notify(const NotificationRequest& request) override;

  // Replaces the icon's messages; an empty sink gives them back to the icon.
  void setSink(Sink sink) { sink_ = std::move(sink); }
  // The icon's tooltip, kept for when the icon is made.
  void setToolTip(const std::u16string& text);
  const std::u16string& toolTip() const { return toolTip_; }
  // Shows or removes the icon; nothing where the desktop has no notification area.
  void setShown(bool shown);
  // Whether the desktop offers a notification area at all.
  static bool available();

 private:
  QSystemTrayIcon* ensureIcon();

  QObject* parent_;
  std::function<void(std::uint64_t)> onClicked_;
  Sink sink_;
  QSystemTrayIcon* icon_ = nullptr;
  std::u16string toolTip_ = u"Varnek";
  std::uint64_t lastTarget_ = 0;
};

}  // namespace qv::app
