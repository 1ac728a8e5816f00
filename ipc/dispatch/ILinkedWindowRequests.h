#pragma once
// The requests of other processes that the linked windows carry out: starting one, the reports and
// lists of the group, the main window's saved settings, and a request handed on to the main window.

#include <cstdint>
#include <vector>

#include "ipc/handover/LinkedGroupRequest.h"
#include "ipc/message/IpcCommand.h"

namespace qv {

class InstanceCoordinator;

class ILinkedWindowRequests {
 public:
  virtual ~ILinkedWindowRequests() = default;
  // A linked window's own coordinator; null in any other window.
  virtual InstanceCoordinator* ownCoordinator() = 0;
  // Starts a linked window with these sources, no view state and no placement.
  virtual void spawnLinkedWindow(const std::vector<LinkedSource>& sources, std::uint64_t active) = 0;
  // Linked-window reports and closings.
  virtual void linkedCommand(const IpcCommand& command) = 0;
  virtual void adoptLinkedWindowList(const IpcCommand& command) = 0;
  // Kind 23 in a linked window: the settings the main window saved are read and applied here.
  virtual void adoptMainWindowSettings(const IpcCommand& command) = 0;
  // Hands a copy of the command to the main window; false (and the reason shown) when that failed.
  virtual bool forwardToPrimary(const IpcCommand& command) = 0;
};

}  // namespace qv
