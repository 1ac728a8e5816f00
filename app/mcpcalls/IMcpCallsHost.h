#pragma once
// What the tool calls of AI clients need of the window: its identity and state, the job list the calls
// start jobs in, and the services and roads into the window that the tools' environment offers (formats,
// evidence, opening files and event logs, watches).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/env/InvestigationEnvironment.h"

namespace qv {
class EvidenceService;
class EvidenceStore;
class FileHashService;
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

  // Services the tools read; null where the window has none.
  virtual std::shared_ptr<FileHashService> fileHashService() = 0;
  virtual std::shared_ptr<EvidenceStore> openedEvidenceStore() = 0;
  virtual std::shared_ptr<EvidenceService> evidenceService() = 0;

  // What the tools change and the window follows.
  virtual void evidenceDeletionRequested(const std::u16string& packageId) = 0;
  virtual void evidenceChanged() = 0;
  virtual mcp::EvidenceStart captureEvidence(const mcp::EvidenceAsk& ask) = 0;

  // The roads of any request to open: files, and event logs.
  virtual void openFiles(const IpcCommand& command) = 0;
  virtual void openEventLog(const IpcCommand& command) = 0;
  // The tail monitor's watch of a tab's document; none without one.
  virtual std::optional<mcp::FileWatchProbe> fileProbe(std::uint32_t documentId) = 0;
};

}  // namespace qv::app
