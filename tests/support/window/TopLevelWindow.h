#pragma once
// A window of its own that a window opens without a parent, found where the user finds it: among the
// process's top-level windows.

#include <QApplication>
#include <QWidget>

namespace qv::test {

// The one top-level window of the type; null when there is none, or more than one to tell apart.
template <class Window>
Window* topLevelWindowOf() {
  Window* found = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = dynamic_cast<Window*>(widget);
    if (window == nullptr) continue;
    if (found != nullptr) return nullptr;
    found = window;
  }
  return found;
}

}  // namespace qv::test
