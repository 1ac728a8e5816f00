#include "app/alertsnotify/TrayNotifier.h"

#include <QApplication>
#include <QString>
#include <QSystemTrayIcon>

namespace qv::app {
namespace {

QString trayText(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

}  // namespace

TrayNotifier::TrayNotifier(QObject* parent, std::function<void(std::uint64_t)> onClicked)
    : parent_(parent), onClicked_(std::move(onClicked)) {}

TrayNotifier::~TrayNotifier() {
  // The icon goes with its notifier, whose click handler it calls.
  delete icon_;
}

bool TrayNotifier::available() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayNotifier::setToolTip(const std::u16string& text) {
  toolTip_ = text;
  if (icon_ != nullptr) icon_->setToolTip(trayText(toolTip_));
}

void TrayNotifier::setShown(bool shown) {
  if (!shown) {
    if (icon_ != nullptr) icon_->hide();
    return;
  }
  if (QSystemTrayIcon* icon = ensureIcon()) icon->show();
}

QSystemTrayIcon* TrayNotifier::ensureIcon() {
  if (icon_ != nullptr) return icon_;
  if (!available()) return nullptr;
  icon_ = new QSystemTrayIcon(QApplication::windowIcon(), parent_);
  icon_->setToolTip(trayText(toolTip_));
  QObject::connect(icon_, &QSystemTrayIcon::messageClicked, icon_, [this] {
    if (onClicked_) onClicked_(lastTarget_);
  });
  icon_->show();
  return icon_;
}

bool TrayNotifier::notify(const NotificationRequest& request) {
  if (sink_) return sink_(request);
  QSystemTrayIcon* icon = ensureIcon();
  if (icon == nullptr || !QSystemTrayIcon::supportsMessages()) return false;
  lastTarget_ = request.target;
  // An empty message body is not shown by every desktop.
  icon->showMessage(trayText(request.title),
                    request.text.empty() ? QStringLiteral(" ") : trayText(request.text),
                    QSystemTrayIcon::Information);
  return true;
}

}  // namespace qv::app
