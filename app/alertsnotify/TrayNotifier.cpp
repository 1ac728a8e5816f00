/*
 * Keeps one notification-area icon, made on first need, and its menu. Picture, tooltip and
 * permission live in fields, so they can be set before the icon exists; ensureIcon() applies them
 * when setShown() or notify() first needs it. Clicks and menu items go to handlers looked up when
 * the event comes, so these may be set or replaced later.
 */
#include "app/alertsnotify/TrayNotifier.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>

#include "app/alertsnotify/BalloonText.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

QString trayText(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

}  // namespace

TrayNotifier::TrayNotifier(QObject* parent, std::function<void(std::uint64_t)> onClicked)
    : parent_(parent), onClicked_(std::move(onClicked)) {}

TrayNotifier::~TrayNotifier() {
  // The icon goes with its notifier, whose handlers it calls, and before the menu it shows.
  delete icon_;
}

bool TrayNotifier::available() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

// Forbidding hides the icon at once; allowing it again does not bring it back until setShown(true)
// or a notification does.
void TrayNotifier::setAllowed(bool allowed) {
  allowed_ = allowed;
  if (!allowed_) setShown(false);
}

void TrayNotifier::setToolTip(const std::u16string& text) {
  toolTip_ = text;
  if (icon_ != nullptr) icon_->setToolTip(trayText(toolTip_));
}

void TrayNotifier::setImage(TrayImage image) {
  if (image == image_) return;
  image_ = image;
  if (icon_ != nullptr) icon_->setIcon(trayImage(image_));
}

void TrayNotifier::setShown(bool shown) {
  // Records the wish limited by permission, not whether the desktop really has an icon: shown_ is
  // true even where ensureIcon() returns null.
  shown_ = shown && allowed_;
  if (!shown_) {
    if (icon_ != nullptr) icon_->hide();
    return;
  }
  // The menu of a shown icon is kept current: some desktops read it before they show it.
  fillMenu();
  if (QSystemTrayIcon* icon = ensureIcon()) icon->show();
}

void TrayNotifier::setMenuHandlers(std::function<void(QMenu&)> fill, std::function<void(int)> run,
                                   std::function<void()> activate) {
  fillMenu_ = std::move(fill);
  runCommand_ = std::move(run);
  activate_ = std::move(activate);
}

QMenu& TrayNotifier::contextMenu() {
  // Made once and then reused, since the icon keeps a pointer to this menu.
  if (!menu_) {
    menu_ = std::make_unique<QMenu>();
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { fillMenu(); });
    QObject::connect(menu_.get(), &QMenu::triggered, menu_.get(), [this](QAction* action) {
      const int command = ui::menuCommandOf(action);
      // Command 0 belongs to items that are only text, such as the monitoring line.
      if (command != 0 && action->isEnabled() && runCommand_) runCommand_(command);
    });
  }
  fillMenu();
  return *menu_;
}

void TrayNotifier::fillMenu() {
  // An open menu keeps its items until it closes.
  if (menu_ && fillMenu_ && !menu_->isVisible()) fillMenu_(*menu_);
}

QSystemTrayIcon* TrayNotifier::ensureIcon() {
  if (icon_ != nullptr) return icon_;
  if (!allowed_ || !available()) return nullptr;
  icon_ = new QSystemTrayIcon(trayImage(image_), parent_);
  icon_->setToolTip(trayText(toolTip_));
  icon_->setContextMenu(&contextMenu());
  // Qt's signal does not say which message was clicked, so the target comes from lastTarget_, read
  // at the time of the click.
  QObject::connect(icon_, &QSystemTrayIcon::messageClicked, icon_, [this] { messageClicked(lastTarget_); });
  QObject::connect(
      icon_, &QSystemTrayIcon::activated, icon_, [this](QSystemTrayIcon::ActivationReason reason) {
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && activate_)
          activate_();
      });
  icon_->show();
  return icon_;
}

bool TrayNotifier::notify(const NotificationRequest& request) {
  if (sink_) return sink_(request);
  if (!allowed_) return false;
  // The target is set before the message shows, and put back on failure, so that a click on the
  // earlier message still leads to its own target.
  const std::uint64_t previous = lastTarget_;
  lastTarget_ = request.target;
  if (showNotification(request.title, request.text)) return true;
  lastTarget_ = previous;
  return false;
}

bool TrayNotifier::showNotification(const std::u16string& title, const std::u16string& text) {
  QSystemTrayIcon* icon = ensureIcon();
  if (icon == nullptr || !QSystemTrayIcon::supportsMessages()) return false;
  // The message needs a visible icon, so one hidden by setShown(false) is shown again here.
  icon->show();
  // An empty message body is not shown by every desktop.
  icon->showMessage(trayText(fitBalloonTitle(title)),
                    text.empty() ? QStringLiteral(" ") : trayText(fitBalloonText(text)),
                    QSystemTrayIcon::Information);
  return true;
}

}  // namespace qv::app
