#pragma once
// Drives a popup menu from inside its own event loop: the step runs once the menu is open.

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace qv::ui::test {

// The step is for the next menu that opens: a popup an earlier test left open is closed first, and one
// step waits at a time, so a step whose menu never opened cannot drive the menu of a later test.
inline void whenMenuOpens(std::function<void(QMenu&)> step) {
  for (int i = 0; i < 16 && QApplication::activePopupWidget() != nullptr; ++i) {
    QApplication::activePopupWidget()->close();
  }
  static QPointer<QTimer> waiting;
  if (waiting) {
    waiting->stop();
    waiting->deleteLater();
  }
  auto* timer = new QTimer;
  waiting = timer;
  QObject::connect(timer, &QTimer::timeout, [timer, step] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(*menu);
  });
  timer->start(10);
}

}  // namespace qv::ui::test
