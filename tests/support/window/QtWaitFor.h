#pragma once
// Runs the Qt event loop until a condition holds, for widget tests that wait on background work.

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>

namespace qv::test {

// False when `done` still does not hold after a generous time: a loaded machine running a sanitizer
// build can take tens of seconds for what takes one at rest, and only a failing test waits it out.
inline bool waitForQtCondition(const std::function<bool()>& done,
                               std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

}  // namespace qv::test
