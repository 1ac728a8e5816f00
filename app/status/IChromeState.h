#pragma once
// The toolbar row as it refreshes its buttons with the status strip. The top chrome implements it; it
// lives here because the chrome stands above the status strip.

namespace qv::app {

class IChromeState {
 public:
  virtual ~IChromeState() = default;

  virtual void updateChromeState() = 0;
};

}  // namespace qv::app
