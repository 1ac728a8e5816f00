#pragma once
// The window's title as the window's other parts ask it to follow what they show.

namespace qv::app {

class IWindowTitle {
 public:
  virtual ~IWindowTitle() = default;

  // The title again from the active tab: its name, its file's folder and the program.
  virtual void updateWindowTitle() = 0;
};

}  // namespace qv::app
