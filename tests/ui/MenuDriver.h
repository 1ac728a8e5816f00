#pragma once
// Drives a popup menu from inside its own event loop: the step runs once the menu is open.

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace qv::ui::test {

inline void whenMenuOpens(std::function<void(QMenu&)> step) {
  auto* timer = new QTimer;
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
