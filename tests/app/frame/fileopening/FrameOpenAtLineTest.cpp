// Opening a file at a line (`varnek FILE --line N`): the line index of a large or compressed log is
// still being built when the tab opens, and the view goes to the line once the index reaches it.

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint64_t kLine = 12'345;
constexpr std::size_t kLineBytes = 64;

// Lines of one width, so that the start of any line is known.
std::string numberedLines(std::uint64_t first, std::uint64_t count) {
  std::string text;
  text.reserve(count * kLineBytes);
  // Room for the widest number the format could write, though every number here has ten digits.
  char line[kLineBytes + 16];
  for (std::uint64_t n = first; n < first + count; ++n) {
    std::snprintf(line, sizeof line, "2024-05-01 10:00:00 INFO request %010llu handled in 3 ms ...\n",
                  static_cast<unsigned long long>(n));
    text.append(line, kLineBytes);
  }
  return text;
}

class FrameOpenAtLineTest : public test::OpenFrameFixture {
 protected:
  void openAtLine(const std::string& path, std::uint64_t line) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(path));
    open.line = line;
    frame->openFiles(open);
  }
  std::uint64_t caret() {
    const ViewState* active = frame->workspace()->activeView();
    return active != nullptr ? frame->currentDocument(active->viewId).view->caret : 0;
  }
  bool saysNotAvailable() {
    return frame->components().status_->statusText().find(u"is not available yet") != std::u16string::npos;
  }
};

TEST_F(FrameOpenAtLineTest, ALargeLogAndACompressedLogOpenAtTheLineOnceTheIndexReachesIt) {
  // Past the size from which only the tail is indexed at first.
  const std::string large = folder.path("large.log");
  {
    std::ofstream out(large, std::ios::binary);
    const std::uint64_t perChunk = 100'000;
    for (std::uint64_t first = 1; first <= 1'100'000; first += perChunk)
      out << numberedLines(first, perChunk);
  }
  const std::string compressed = folder.path("app.log.gz");
  test::writeCompressed(compressed, test::Filter::Gzip, numberedLines(1, 200'000));
  // Shown, the view has a page whose rows leave room for lines above the one asked for.
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  for (const std::string& path : {large, compressed}) {
    openAtLine(path, kLine);
    EXPECT_FALSE(saysNotAvailable()) << path;
    EXPECT_TRUE(test::waitForQtCondition([&] { return caret() == (kLine - 1) * kLineBytes; }))
        << path << " caret " << caret();
    EXPECT_EQ(frame->workspace()->activeView()->paused, FollowState::Paused) << path;
    // Three lines of what led to it stay above the line.
    EXPECT_EQ(frame->currentDocument(frame->workspace()->activeView()->viewId).view->top,
              (kLine - 1 - 3) * kLineBytes)
        << path;
    EXPECT_FALSE(saysNotAvailable()) << path << " " << utf16ToUtf8(frame->components().status_->statusText());
  }
}

TEST_F(FrameOpenAtLineTest, ALineBeyondTheEndIsSaidToBeMissingOnceTheWholeFileIsIndexed) {
  const std::string path = folder.write("short.log", numberedLines(1, 10));
  openAtLine(path, kLine);
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText() ==
           u"Line 12,345 is not available yet (the line index is still being built, or the file is shorter).";
  })) << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_EQ(caret(), 0u);
}

}  // namespace
}  // namespace qv::app
