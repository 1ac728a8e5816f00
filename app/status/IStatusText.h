#pragma once
// The status bar's message as a part of the window reads it back to add to it.

#include <string>

namespace qv::app {

class IStatusText {
 public:
  virtual ~IStatusText() = default;
  // The message shown now; empty for none.
  virtual const std::u16string& statusText() const = 0;
};

}  // namespace qv::app
