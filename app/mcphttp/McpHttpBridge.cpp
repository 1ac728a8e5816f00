/*
 * Carries tool calls from connection threads to the window and brings the answers back. A caller
 * queues a command, posts a wake-up and blocks on the command's shared answer, while the window
 * drains the queue through takePending. One mutex guards the queue, the accepting flag and the
 * source record.
 */
#include "app/mcphttp/McpHttpBridge.h"

#include <QCoreApplication>

#include <memory>

#include "app/framehost/events/FrameMessages.h"
#include "core/text/utf/Utf.h"
#include "mcp/answer/WindowAnswer.h"

namespace qv::app {

McpHttpBridge::McpHttpBridge(QObject* window, std::chrono::milliseconds answerWait)
    : window_(window), answerWait_(answerWait) {}

mcp::ToolOutcome McpHttpBridge::callTool(const mcp::ToolSpec& tool, std::string_view arguments,
                                         const std::u16string& clientIdentity,
                                         const std::u16string& clientName) {
  // Every return path goes through this, so errors name their source too.
  const auto finished = [this](mcp::ToolOutcome outcome) {
    mcp::setSource(outcome, sourceDescription());
    return outcome;
  };
  if (arguments.size() > kMaxArgumentBytes) {
    return finished(
        mcp::makeToolError(mcp::ToolErrorCategory::InvalidArguments, u"The arguments are too large."));
  }
  IpcCommand call;
  call.kind = IpcKind::ToolCall;
  call.queryName = utf8ToUtf16(tool.shortId);
  if (arguments != "{}") call.queryArguments = std::string(arguments);
  call.answer = std::make_shared<IpcAnswer>();
  call.viaHttp = true;
  call.httpClient = clientIdentity;
  call.httpClientDetail = clientName;
  // A second owner of the answer, because the command is moved into the queue while this thread
  // still has to wait on it.
  const std::shared_ptr<IpcAnswer> answer = call.answer;
  bool queued = false;
  {
    // The flag is tested and the call queued under one lock, so stop either refuses a call or
    // finds it in the queue.
    std::lock_guard lock(mutex_);
    if (accepting_) {
      queue_.push_back(std::move(call));
      queued = true;
    }
  }
  if (!queued)
    return finished(mcp::makeToolError(mcp::ToolErrorCategory::Unavailable, u"MCP over HTTP is stopping."));
  // Posted after the lock is released; Qt takes ownership of the event and allows posting from any
  // thread.
  QCoreApplication::postEvent(window_, new FrameMessageEvent(FrameMessage::McpHttpActivity, 0));
  std::string text;
  if (!answer->waitFor(answerWait_, text)) {
    answer->abandon();
    return finished(mcp::makeToolError(
        mcp::ToolErrorCategory::Busy,
        u"The Varnek window did not answer in time (it is busy) - try again in a moment."));
  }
  return finished(mcp::parseWindowAnswer(text));
}

// Swapping empties the queue in one step, so each command is handed out once.
std::vector<IpcCommand> McpHttpBridge::takePending() {
  std::lock_guard lock(mutex_);
  std::vector<IpcCommand> taken;
  taken.swap(queue_);
  return taken;
}

void McpHttpBridge::stop(std::u16string_view message) {
  std::vector<IpcCommand> waiting;
  {
    std::lock_guard lock(mutex_);
    accepting_ = false;
    waiting.swap(queue_);
  }
  const std::string text = mcp::writeWindowAnswer(
      mcp::makeToolError(mcp::ToolErrorCategory::Unavailable, std::u16string(message)));
  // Wakes the callers still queued; commands already taken by the window are not touched here.
  for (const IpcCommand& call : waiting) call.answer->set(text);
}

void McpHttpBridge::setSourceDescription(mcp::SourceRecord source) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
}

// Changes the role alone; a later setSourceDescription replaces it with the rest of the record.
void McpHttpBridge::setRoleName(std::u16string role) {
  std::lock_guard lock(mutex_);
  source_.role = std::move(role);
}

std::string McpHttpBridge::sourceDescription() const {
  std::lock_guard lock(mutex_);
  return mcp::sourceJson(source_);
}

}  // namespace qv::app
