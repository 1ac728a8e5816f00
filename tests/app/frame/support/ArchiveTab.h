#pragma once
// A compressed log or an archive entry ("logs.zip::api/app.log") opened as a command line opens it, and
// its tab once it is shown and read as a log.

#include <gtest/gtest.h>

#include <string>

#include "app/frame/CMainFrame.h"
#include "app/status/StatusComponent.h"
#include "core/text/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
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
  EXPECT_TRUE(shown) << toUtf8(frame.status().statusText());
  return shown ? session : nullptr;
}

}  // namespace qv::test
