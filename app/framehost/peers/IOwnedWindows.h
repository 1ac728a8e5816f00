#pragma once
// Windows of their own, made without a parent, that still belong to the main window (the Format
// Studio): the window's key filter takes F1 in them, and in the dialogs over them, as its own Help
// request.

class QWidget;

namespace qv::app {

class IOwnedWindows {
 public:
  virtual ~IOwnedWindows() = default;

  // True when `window` is one of the part's own windows.
  virtual bool ownsWindow(const QWidget* window) const = 0;
};

}  // namespace qv::app
