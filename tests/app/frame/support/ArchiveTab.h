#pragma once
// A compressed log or an archive entry ("logs.zip::api/app.log") opened as a command line opens it, and
// its tab once it is shown and read as a log.

#include <gtest/gtest.h>

#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/status/StatusComponent.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/tools/records/RecordTools.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::test {

// Null when no active tab of `key` came.
inline DocumentSession* openArchiveTab(app::CMainFrame& frame, const std::u16string& key) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(key);
  frame.handleIpcCommand(open);
  DocumentSession* session = nullptr;
  const bool shown = waitForQtCondition([&] {
    session = frame.workspace()->sessionByPath(key);
    return session != nullptr && session->format() != nullptr && frame.activeView() != nullptr &&
           frame.activeView()->documentId == session->id();
  });
  EXPECT_TRUE(shown) << toUtf8(frame.components().status_->statusText());
  return shown ? session : nullptr;
}

// The `file` block varnek_list_sources gives of the open source at `path`: its state, the reason it was not
// read to its end, and its time range's state; all empty when it is not listed.
struct ListedFileState {
  std::u16string state;
  std::u16string readStopped;
  std::u16string timeRangeState;
  std::u16string timeRangeComplete;
};

inline ListedFileState listedFileState(app::CMainFrame& frame, const std::u16string& path) {
  const mcp::ToolOutcome listed =
      mcp::detail::listSources("{}", mcp::InvestigationEnvironment{}, frame.workspace());
  const JsonParseResult parsed = parseJson(utf8ToUtf16(listed.answer), kDefaultJsonLimits);
  const JsonNode* sources = parsed.node ? JsonNode::find(&*parsed.node, u"sources") : nullptr;
  if (sources == nullptr) return {};
  for (const JsonNode& entry : sources->children) {
    const JsonNode* file = JsonNode::find(&entry, u"file");
    if (JsonNode::textAt(file, {u"path"}) != path) continue;
    return {JsonNode::textAt(file, {u"state"}), JsonNode::textAt(file, {u"readStopped"}),
            JsonNode::textAt(file, {u"timeRange", u"state"}),
            JsonNode::textAt(file, {u"timeRange", u"complete"})};
  }
  return {};
}

}  // namespace qv::test
