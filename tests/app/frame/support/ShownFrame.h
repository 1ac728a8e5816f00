#pragma once
// A main frame over a test data folder, with no session to restore, shown and active as a user meets it,
// so that key presses reach it.

#include <QRect>
#include <QTest>

#include <memory>
#include <string>

#include "app/frame/CMainFrame.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"

namespace qv::test {

// Null when the window could not be created or did not become active.
inline std::unique_ptr<app::CMainFrame> makeShownFrame(app::WindowStartRequest& start,
                                                       const TempFolder& folder,
                                                       QRect rect = QRect(0, 0, 1200, 800)) {
  useTestDataFolder(start, folder);
  start.restoreSession = false;
  auto frame = std::make_unique<app::CMainFrame>(start);
  if (!frame->createWindow(rect)) return nullptr;
  frame->show();
  frame->activateWindow();
  if (!QTest::qWaitForWindowActive(frame.get())) return nullptr;
  return frame;
}

// Opens the file in a tab as a start request would.
inline void openFileInFrame(app::CMainFrame& frame, const std::string& path) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(path));
  frame.openFiles(open);
}

}  // namespace qv::test
