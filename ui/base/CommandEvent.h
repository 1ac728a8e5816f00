#pragma once
// A command sent to a window: the menu item or button id it chose, as the window kit's command
// message carried it.

#include <QEvent>

namespace qv::ui {

class CommandEvent : public QEvent {
 public:
  explicit CommandEvent(int command) : QEvent(eventType()), command_(command) {}

  int command() const { return command_; }

  static QEvent::Type eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

 private:
  int command_;
};

}  // namespace qv::ui
