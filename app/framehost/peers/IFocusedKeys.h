#pragma once
// A part of the window that keeps keys from the window's accelerators while the focus is in it: a
// terminal's shell takes nearly every key. The window's key filter asks each part that offers it, in the
// order they joined, before an accelerator may take the key.

class QKeyEvent;
class QWidget;

namespace qv::app {

class IFocusedKeys {
 public:
  virtual ~IFocusedKeys() = default;

  // True when the key belongs to `focus`, the part's widget that has the focus, not to an accelerator.
  virtual bool claimsFocusedKey(const QWidget* focus, const QKeyEvent& key) const = 0;
};

}  // namespace qv::app
