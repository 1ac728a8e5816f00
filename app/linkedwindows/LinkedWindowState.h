#pragma once
// What a window keeps about its linked group: the number and own socket of a linked window, the main
// window's list of its linked windows with the watches on their processes, and the list a linked window
// got from its main window.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ipc/handover/LinkedGroupRequest.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/instance/ProcessWatch.h"
#include "ipc/instance/WindowNumberLock.h"

namespace qv::app {

// What rings the linked doorbell (FrameMessage::LinkedDoorbell): the ring in the low byte, its value (a
// process id or a window number) above it.
enum DoorbellRing : std::uint64_t {
  kLinkedEnded = 1,
  kMainEnded = 2,
  kReportSent = 3,
  kSuccessionEnded = 4,
  kActivateFailed = 5,
};

inline std::uint64_t doorbell(DoorbellRing ring, std::uint64_t value = 0) {
  return ring | (value << 8);
}

struct LinkedWatch {
  std::unique_ptr<ProcessWatch> watch;
};

struct LinkedWindowState {
  LinkedWindowState() = default;
  LinkedWindowState(const LinkedWindowState&) = delete;
  LinkedWindowState& operator=(const LinkedWindowState&) = delete;
  // The window's number lock and its own instance lock go with their files.
  ~LinkedWindowState() { releaseLinkedWindowNumber(number); }

  WindowNumber number{1, {}, {}};
  std::unique_ptr<InstanceCoordinator> ownCoordinator;
  // Main window: its linked windows and the watches on their processes.
  LinkedPeerList peers;
  std::map<std::u16string, LinkedWatch> watches;
  // Linked window: the group as the main window last sent it, and the watch on the main process.
  std::vector<LinkedWindowInfo> groupList;
  std::unique_ptr<ProcessWatch> mainWatch;
  std::uint32_t mainProcess = 0;
  bool reportInFlight = false;
  bool reportAgain = false;
  bool noMainWindow = false;
  std::u16string lastReportedTitle;
  // Succession after the main window is gone: attempts made, the one under way, and the coordinator of
  // the attempt that won (it holds the instance lock and serves the main socket).
  std::uint32_t attempts = 0;
  std::shared_ptr<InstanceCoordinator> pendingAttempt;
  std::shared_ptr<InstanceCoordinator> keptCoordinator;
  // Exiting the main window while its linked windows close.
  bool closing = false;
  std::chrono::steady_clock::time_point closeStart;
  bool exitInteractive = false;
};

}  // namespace qv::app
