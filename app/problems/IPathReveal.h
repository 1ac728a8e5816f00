#pragma once
// Showing a path in the file manager, as the window's parts with a folder or file link ask for it.

#include <string>

namespace qv::app {

class IPathReveal {
 public:
  virtual ~IPathReveal() = default;

  // False, with the reason as a problem status, when the file manager could not be opened.
  virtual bool revealPath(const std::u16string& path) = 0;
};

}  // namespace qv::app
