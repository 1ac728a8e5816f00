// A log on a slow share is read by the window only through its gate: painting it, refreshing the status
// strip and following its growth never wait for the share on the window thread.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "app/views/logview/CTailView.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "sources/file/SlowIo.h"
#include "sources/gate/AsyncReadGate.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameSlowShareTest : public ::testing::Test {
 protected:
  ~FrameSlowShareTest() override { setSlowIoSimulation(u"", 0); }

  void open(const std::u16string& path, std::optional<std::uint64_t> offset = std::nullopt) {
    IpcCommand command;
    command.kind = IpcKind::OpenFiles;
    command.paths.push_back(path);
    command.offset = offset;
    frame->handleIpcCommand(command);
  }

  void paintEveryView() {
    for (CTailView* view : frame->findChildren<CTailView*>()) view->viewport()->repaint();
    QApplication::processEvents();
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameSlowShareTest, TheWindowReadsAShareOnlyThroughItsGate) {
  frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(::mkdir(folder.path("share").c_str(), 0700), 0);
  // Larger than the view's block cache, so that its end is read anew when the view goes there.
  std::string lines;
  for (int i = 0; lines.size() < 12'000'000; ++i)
    lines += "line " + std::to_string(i) + " of the log on a share\n";
  folder.write("share/far.log", lines);
  setSlowIoSimulation(folder.wide("share"), 2);
  const std::u16string path = folder.wide("share/far.log");
  open(path, 0);

  DocumentSession* session = nullptr;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    session = frame->workspace()->sessionByPath(path);
    return session != nullptr && session->isOpen() && session->lineIndexState().headComplete;
  })) << toUtf8(frame->components().status_->statusText());
  ASSERT_TRUE(session->gated());
  auto* gate = dynamic_cast<AsyncReadGate*>(&session->readSource());
  ASSERT_NE(gate, nullptr);
  paintEveryView();
  const AsyncReadGate::Counters before = gate->counters();

  // The view goes to the middle of the file, to its end and back to its start, painted each time, with
  // the share answering from the background.
  for (const std::uint64_t offset : {lines.size() / 2, lines.size() - 10, std::uint64_t{0}}) {
    open(path, offset);
    const std::uint64_t served = gate->counters().served;
    test::waitForQtCondition(
        [&] {
          paintEveryView();
          return gate->counters().served > served;
        },
        std::chrono::seconds(3));
  }
  const AsyncReadGate::Counters after = gate->counters();
  EXPECT_EQ(after.direct, before.direct) << "the window thread read the share directly";
  EXPECT_GT(after.served, before.served);
  EXPECT_GT(after.busyAnswers, before.busyAnswers);
}

}  // namespace
}  // namespace qv::app
