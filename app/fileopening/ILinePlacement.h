#pragma once
// Placing a view at a line or offset, as the window's other parts ask the opening of files for it.

#include <cstdint>

namespace qv {
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class ILinePlacement {
 public:
  virtual ~ILinePlacement() = default;

  // Places the view at the request's offset (with its length) or line and stops it following there.
  virtual void goToLine(std::uint32_t viewId, const IpcCommand& command) = 0;
};

}  // namespace qv::app
