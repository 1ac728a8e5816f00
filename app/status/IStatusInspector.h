#pragma once
// The Inspector as it refreshes with the status strip and takes the focus from the strip's field. The
// Inspector implements it; it lives here because the Inspector stands above the status strip.

namespace qv::app {

class IStatusInspector {
 public:
  virtual ~IStatusInspector() = default;

  // The Inspector's step of the strip's refresh, as far as its own limits allow.
  virtual void stepInspector() = 0;
  // Shows the Inspector, expanded, with the keyboard focus.
  virtual void focusInspector() = 0;
};

}  // namespace qv::app
