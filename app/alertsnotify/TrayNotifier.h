#pragma once
// The window's notification-area icon and notification service: the icon with its picture, tooltip
// and context menu, and an alert's notification shown as a message of the icon. Where the desktop has
// no notification area (or in tests) a sink set in its place receives the requests instead, and the
// menu is still built so that its items can be run.

#include <functional>
#include <memory>

#include "alerts/engine/NotificationAction.h"
#include "app/alertsnotify/TrayImages.h"

class QIcon;
class QMenu;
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
  // A click on a shown message, with the target it carried.
  void messageClicked(std::uint64_t target) {
    if (onClicked_) onClicked_(target);
  }

  // Replaces the icon's messages; an empty sink gives them back to the icon.
  void setSink(Sink sink) { sink_ = std::move(sink); }
  // A window that keeps no icon (a linked window, Forensic Mode) shows none and notifies nothing.
  void setAllowed(bool allowed);
  bool allowed() const { return allowed_; }
  // The icon's tooltip, kept for when the icon is made.
  void setToolTip(const std::u16string& text);
  const std::u16string& toolTip() const { return toolTip_; }
  void setImage(TrayImage image);
  TrayImage image() const { return image_; }
  // Shows or removes the icon; nothing where the desktop has no notification area.
  void setShown(bool shown);
  bool shown() const { return shown_; }
  // `fill` rebuilds the context menu each time it opens; `run` carries out a chosen command id;
  // `activate` answers a click on the icon.
  void setMenuHandlers(std::function<void(QMenu&)> fill, std::function<void(int)> run,
                       std::function<void()> activate);
  // The context menu as it is about to open, rebuilt; its items run their commands when triggered.
  QMenu& contextMenu();
  // Whether the desktop offers a notification area at all.
  static bool available();

 private:
  QSystemTrayIcon* ensureIcon();
  // An information message of the icon; false when the desktop cannot show one.
  bool showNotification(const std::u16string& title, const std::u16string& text);
  void fillMenu();

  QObject* parent_;
  std::function<void(std::uint64_t)> onClicked_;
  Sink sink_;
  QSystemTrayIcon* icon_ = nullptr;
  std::unique_ptr<QMenu> menu_;
  std::function<void(QMenu&)> fillMenu_;
  std::function<void(int)> runCommand_;
  std::function<void()> activate_;
  std::u16string toolTip_ = u"Varnek";
  TrayImage image_ = TrayImage::normal;
  bool allowed_ = true;
  bool shown_ = false;
  std::uint64_t lastTarget_ = 0;
};

}  // namespace qv::app
