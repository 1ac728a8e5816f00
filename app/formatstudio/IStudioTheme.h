#pragma once
// The Format Studio as the window's theme switch reaches it: the studio is a window of its own.

namespace qv::app {

class IStudioTheme {
 public:
  virtual ~IStudioTheme() = default;

  // The open studio takes the current theme; nothing before it is first opened.
  virtual void applyStudioTheme() = 0;
};

}  // namespace qv::app
