#pragma once
// What the window role hands the main frame: owned by the run, which outlives the frame; the frame
// keeps a pointer to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/parse/GlobalOptions.h"
#include "cli/run/DataPaths.h"
#include "core/base/BuildIdentity.h"
#include "core/settings/Settings.h"
#include "ipc/handover/LinkedGroupRequest.h"
#include "ipc/message/IpcCommand.h"

class QMimeData;

namespace qv {
class InstanceCoordinator;
}

namespace qv::app {

struct WindowStartRequest {
  BuildIdentity build;
  DataPaths paths;
  Settings settings;
  // Settings that could not be read or were rejected, for people.
  std::vector<std::u16string> problems;
  cli::GlobalOptions global;
  // Set only when this process won the instance election; not owned.
  InstanceCoordinator* coordinator = nullptr;
  // Carried out after start, as if another process had sent them.
  std::vector<IpcCommand> requests;
  // Steady-clock nanoseconds at process start (processStartTime()).
  std::int64_t processStart = 0;
  // Present only in a linked window.
  std::optional<LinkedGroupRequest> linked;
  // The product name with the instance scope applied: the name of every per-user lock and socket.
  std::u16string productName = u"Varnek";
  // Whether the previous session may be restored (off in tests that want a clean window).
  bool restoreSession = true;
  // The clock the activation schedules are read on (preciseNow's units); empty: the system's.
  std::function<std::int64_t()> scheduleClock;
  // The loop a tab dragged out of its strip runs in, handed the drag's data; true when the tab was
  // dropped. Empty: the platform's drag loop.
  std::function<bool(std::unique_ptr<QMimeData>)> tabDragLoop;
};

}  // namespace qv::app
