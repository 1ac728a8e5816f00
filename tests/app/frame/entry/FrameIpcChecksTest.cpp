// The running window holds event-log values from other processes to the command line's grammars.

#include <sys/stat.h>
#include <QRect>

#include <filesystem>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/AnotherStart.h"
#include "app/frame/support/FramePeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/searches/SearchesComponent.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/pipe/PipeClient.h"
#include "sources/descriptor/EventLogSource.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"

namespace qv::app {
namespace {

// Two ways a request reaches a running window are driven here. The first test elects a primary
// instance, gives its coordinator to the window and sends event-log commands through the
// coordinator's pipe, reading acceptance from the returned bool. The second has no coordinator: it
// passes a folder request straight to the frame and reads the effect from the status text, the
// settings and the search form.
TEST(FrameIpcChecks, EventValuesTheParserRefusesAreRefusedAtTheSocket) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  std::filesystem::create_directories(folder.path("run"));
  ::chmod(folder.path("run").c_str(), 0700);
  // Declared before the frame because the start request holds only its address: locals are
  // destroyed in reverse order, so the coordinator outlives the window.
  InstanceCoordinator coordinator(u"VarnekIpcChecksTest", Result<std::u16string>(folder.wide("run")));
  ASSERT_EQ(coordinator.elect({}, 1000), ElectionResult::Primary);
  WindowStartRequest start;
  start.coordinator = &coordinator;
  test::useTestDataFolder(start, folder);
  CMainFrame frame(start);
  ASSERT_TRUE(frame.createWindow(QRect(0, 0, 800, 500)));

  EventLogSource saved;
  saved.kind = EventLogSourceKind::LogFile;
  saved.path = folder.wide("saved.evtx");
  IpcCommand good;
  good.kind = IpcKind::OpenEventLog;
  good.eventSource = eventLogSourceUri(saved);
  good.eventHistory = u"last:50";
  good.eventIds = u"4624,4625";
  // The control case: with this command accepted, a refusal below can be put down to the one value
  // that was changed.
  EXPECT_TRUE(test::handOverFromAnotherStart(coordinator.pipeName(), good));

  struct Case {
    const char* what;
    void (*spoil)(IpcCommand&);
  };
  const Case cases[] = {
      {"source", [](IpcCommand& c) { c.eventSource = u"not an event log"; }},
      {"history", [](IpcCommand& c) { c.eventHistory = u"yesterday-ish"; }},
      {"ids", [](IpcCommand& c) { c.eventIds = u"12,abc"; }},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps the other values valid; the "ids" case, for example, still
    // carries the history "last:50".
    IpcCommand bad = good;
    c.spoil(bad);
    EXPECT_FALSE(test::handOverFromAnotherStart(coordinator.pipeName(), bad)) << c.what;
  }
}

TEST(FrameFolderRequest, TheFolderShowsInTheExplorerAndAContentSearchRunsOnIt) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  std::filesystem::create_directories(folder.path("logs/deep"));
  folder.write("logs/app.log", "ERROR one\n");
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  CMainFrame frame(start);
  ASSERT_TRUE(frame.createWindow(QRect(0, 0, 900, 600)));
  IpcCommand request;
  request.kind = IpcKind::ShowFolder;
  request.paths.push_back(folder.wide("logs"));
  request.contentText = u"ERROR";
  frame.handleIpcCommand(request);
  // Searching backwards from position 0 can match only at the start, so 0 means the text begins
  // with "Folder: ", and npos fails the check.
  EXPECT_EQ(frame.components().status_->statusText().rfind(u"Folder: ", 0), 0u)
      << utf16ToUtf8(frame.components().status_->statusText());
  EXPECT_TRUE(frame.settings().explorer.visible);
  // Asserted, not expected, because the next line dereferences the view.
  ASSERT_NE(test::toolViewOf<app::CAdvancedSearchView>(frame), nullptr);
  const SearchForm form = test::toolViewOf<app::CAdvancedSearchView>(frame)->form();
  EXPECT_EQ(form.query, u"ERROR");
  EXPECT_EQ(form.folder, folder.wide("logs"));
}

}  // namespace
}  // namespace qv::app
