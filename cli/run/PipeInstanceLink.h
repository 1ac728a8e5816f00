#pragma once
// The way to the running main window over the single-instance request socket.

#include <string_view>

#include "cli/run/InstanceLink.h"
#include "ipc/instance/InstanceCoordinator.h"

namespace qv {

class PipeInstanceLink : public IInstanceLink {
 public:
  // The coordinator of `productName` (the instance scope) only looks for the window and names its
  // socket; it never becomes the primary.
  explicit PipeInstanceLink(std::u16string_view productName) : coordinator_(productName) {}

  bool primaryExists() override;
  Status send(const WindowCommand& command, std::uint64_t timeoutMs) override;

 private:
  InstanceCoordinator coordinator_;
};

// The inter-process command of a window command.
IpcCommand ipcCommandOf(const WindowCommand& command);

}  // namespace qv
