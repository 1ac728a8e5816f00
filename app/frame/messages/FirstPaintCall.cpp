/*
 * Sits as an event filter on the window until its first paint event, then queues callNow().
 * callNow() can also be called directly before that; whichever run comes first takes the function
 * out and deletes the object later, so a second run finds nothing and returns false.
 */
#include "app/frame/messages/FirstPaintCall.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace qv::app {
namespace {

constexpr const char* kAskedProperty = "varnekAfterFirstPaint";

}  // namespace

void FirstPaintCall::askFor(QWidget& window) {
  window.setProperty(kAskedProperty, true);
}

bool FirstPaintCall::askedFor(const QWidget& window) {
  return window.property(kAskedProperty).toBool();
}

bool FirstPaintCall::pending(const QWidget& window) {
  const auto* call = window.findChild<FirstPaintCall*>(QString(), Qt::FindDirectChildrenOnly);
  // A call that was made but whose object still awaits deletion has an empty function, so it does
  // not count as pending.
  return call != nullptr && call->call_ != nullptr;
}

FirstPaintCall::FirstPaintCall(QWidget& window, std::function<void()> call)
    : QObject(&window), window_(window), call_(std::move(call)) {
  window_.installEventFilter(this);
}

bool FirstPaintCall::callNow() {
  if (!call_) return false;
  window_.removeEventFilter(this);
  // Moved out first: while it runs, the call is no longer pending.
  std::function<void()> call = std::move(call_);
  call_ = nullptr;
  call();
  deleteLater();
  return true;
}

bool FirstPaintCall::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Paint && !queued_) {
    queued_ = true;
    window_.removeEventFilter(this);
    QMetaObject::invokeMethod(
        this, [this] { callNow(); }, Qt::QueuedConnection);
  }
  // The paint event is passed on, so the window still paints.
  return QObject::eventFilter(watched, event);
}

}  // namespace qv::app
