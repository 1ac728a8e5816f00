#pragma once
// The group's main window as a linked window hands it a request.

namespace qv {
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IPrimaryWindow {
 public:
  virtual ~IPrimaryWindow() = default;
  // Hands a request to the main window of the group; false, with the status saying so, when it could
  // not be sent.
  virtual bool forwardToPrimary(const IpcCommand& command) = 0;
};

}  // namespace qv::app
