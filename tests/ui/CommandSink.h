#pragma once
// A parent widget that records the commands its children send it, as the window kit's command
// messages would reach a window.

#include <QWidget>

#include <vector>

#include "ui/base/CommandEvent.h"

namespace qv::ui::test {

class CommandSink : public QWidget {
 public:
  std::vector<int> commands;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == CommandEvent::eventType()) {
      commands.push_back(static_cast<CommandEvent*>(event)->command());
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace qv::ui::test
