#pragma once
// Carries tool calls from the HTTP connection threads to the window thread, which alone may touch the
// workspace: a queue of calls, a posted window message to wake the window, and one answer block per
// call that the connection thread waits on.

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/message/IpcCommand.h"
#include "mcp/answer/SourceRecord.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/ToolSpec.h"

class QObject;

namespace qv::app {

class McpHttpBridge {
 public:
  static constexpr std::size_t kMaxArgumentBytes = 65'536;
  static constexpr std::chrono::milliseconds kAnswerWait{15'000};

  explicit McpHttpBridge(QObject* window, std::chrono::milliseconds answerWait = kAnswerWait);

  // On a connection thread: queues the call, wakes the window and waits for its answer.
  mcp::ToolOutcome callTool(const mcp::ToolSpec& tool, std::string_view arguments,
                            const std::u16string& clientIdentity, const std::u16string& clientName);
  // On the window thread: every queued call, in arrival order.
  std::vector<IpcCommand> takePending();
  // Refuses new calls and answers the queued ones as "unavailable" with `message`.
  void stop(std::u16string_view message);

  // The source every answer names; the role in it is replaced by setRoleName.
  void setSourceDescription(mcp::SourceRecord source);
  // Replaces the role text of the source (see instanceRoleName): a window that became the main window
  // says so in its next answer.
  void setRoleName(std::u16string role);
  // The source as the JSON object answers carry.
  std::string sourceDescription() const;

 private:
  QObject* window_;
  std::chrono::milliseconds answerWait_;
  mutable std::mutex mutex_;
  std::vector<IpcCommand> queue_;  // guarded by mutex_
  bool accepting_ = true;          // guarded by mutex_
  mcp::SourceRecord source_;       // guarded by mutex_
};

}  // namespace qv::app
