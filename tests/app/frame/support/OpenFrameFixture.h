#pragma once
// A created main frame over a test data folder, with no session to restore, and a way to open a log
// in it as the user would.

#include <QCoreApplication>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/frame/CMainFrame.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"

namespace qv::test {

class OpenFrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    useTestDataFolder(start, folder);
    start.restoreSession = false;
    // Event-log tests read generated channels, as --internal-synthetic-events lets the window do.
    start.global.internalSyntheticEvents = true;
    frame = std::make_unique<app::CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Writes the log into the test folder and opens it as a tab, with the format the request names when
  // `formatKey` is given (as "varnek open --format" asks).
  void openLogInFrame(const std::string& name, const std::string& text, std::u16string formatKey = {}) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, text)));
    open.formatKey = std::move(formatKey);
    frame->openFiles(open);
  }

  TempFolder folder;
  app::WindowStartRequest start;
  std::unique_ptr<app::CMainFrame> frame;
};

}  // namespace qv::test
