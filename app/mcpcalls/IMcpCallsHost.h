#pragma once
// What the tool calls of AI clients need of the window: its identity and state, the job list the calls
// start jobs in, and the roads into the window that the tools' environment offers (formats, opening files
// and event logs, the tail monitor's watches).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/env/InvestigationEnvironment.h"

namespace qv {
class JobList;
class Workspace;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IMcpCallsHost {
 public:
  virtual ~IMcpCallsHost() = default;

  // The window: null before its workspace is made; closing once the exit is decided.
  virtual Workspace* workspace() const = 0;
  virtual bool exiting() const = 0;
  virtual std::u16string instanceId() const = 0;
  virtual std::u16string groupId() const = 0;

  // The jobs a call starts are attributed to it in the window's list.
  virtual JobList& jobList() = 0;
  virtual void refreshJobProgress() = 0;
  // Callable from any thread, and after the window is gone (then it does nothing): the pending calls are
  // polled soon after.
  virtual std::function<void()> pendingToolsWaker() = 0;

  // Custom formats: read again after an AI client saved one.
  virtual void reloadCustomFormats(bool onlyWhenChanged) = 0;

  // The roads of any request to open: files, and event logs.
  virtual void openFiles(const IpcCommand& command) = 0;
  virtual void openEventLog(const IpcCommand& command) = 0;
  // What the tail monitor sees of a watch; none without the monitor or the watch.
  virtual std::optional<mcp::FileWatchProbe> watchProbe(std::uint64_t watchKey) = 0;
};

}  // namespace qv::app
