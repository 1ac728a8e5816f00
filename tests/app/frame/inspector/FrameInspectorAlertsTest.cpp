// The Inspector's Alerts section of a file tab lists the alerts that watch that file, and only those.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "documents/inspector/InspectorModel.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

using Rows = std::vector<std::pair<std::u16string, std::u16string>>;

// Copies the rows of the "Alerts" section into label and value pairs, in the order the model holds
// them, so that a test can compare the whole list at once. It refreshes nothing, so callers poll
// it until the panel has caught up. Without such a section the list is empty.
Rows alertRows(CMainFrame& frame) {
  Rows rows;
  for (const InspectorSection& section : test::panelOf<CInspectorPanel>(frame)->view()->model().sections)
    if (section.title == u"Alerts")
      for (const InspectorRow& row : section.rows) rows.emplace_back(row.label, row.value);
  return rows;
}

TEST(FrameInspectorAlerts, TheAlertsSectionListsTheAlertsThatWatchTheTabsFile) {
  test::TempFolder folder;
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.restoreSession = false;
  const std::string watched = folder.write("watched.log", "one\n");
  const std::string other = folder.write("other.log", "two\n");
  {
    // Saved before the window is built, so the rule is on disk when it starts; the block ends this
    // store first.
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    ASSERT_TRUE(store.save(test::diskFullAlert(1, folder.wide("watched.log"))));
  }
  auto frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  // The watched file is opened last, which makes it the active tab and leaves the other one for
  // kPreviousTab below.
  for (const std::string& path : {other, watched}) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(path));
    frame->openFiles(open);
  }
  frame->dispatchCommand(cmd::kInspector);
  ASSERT_NE(test::panelOf<CInspectorPanel>(*frame), nullptr);
  // A file without rules shows a single row, so two rows mean that the watched file's rule has
  // arrived.
  ASSERT_TRUE(test::waitForQtCondition([&] { return alertRows(*frame).size() >= 2; }));
  const Rows watching = alertRows(*frame);
  ASSERT_GE(watching.size(), 2u);
  EXPECT_EQ(watching[0], std::make_pair(std::u16string(u"Disk full"), std::u16string(u"enabled")));
  EXPECT_EQ(watching[1], std::make_pair(std::u16string(u"Unread"), std::u16string(u"0")));

  frame->dispatchCommand(cmd::kPreviousTab);
  // The whole list is compared, so a row left over from the watched file would fail here.
  const Rows none{{u"", u"No alert rules for this file."}};
  ASSERT_TRUE(test::waitForQtCondition([&] { return alertRows(*frame) == none; }));
}

}  // namespace
}  // namespace qv::app
