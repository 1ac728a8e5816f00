// Ctrl+, opens Settings wherever the keyboard focus is in the main window: the log view, the find bar,
// the Explorer, the Inspector and each view of the bottom panel. A view that kept the key for itself
// would leave a keyboard user without Settings there.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/ShownFrame.h"
#include "app/inspector/InspectorComponent.h"
#include "app/settings/CSettingsDlg.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameSettingsKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    test::openFileInFrame(*frame, folder.write("app.log", "2024-03-11T08:00:00.000Z INFO started\n"));
    ASSERT_NE(frame->activeDocument(), nullptr);
  }

  CTailView* logView() {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }

  // Ctrl+, as typed with the focus where `focus` put it: true when the settings window opened.
  bool settingsOpenFrom(const char* where, const std::function<void()>& focus) {
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get())) << where;
    focus();
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused != nullptr && focused->window() == frame.get())
        << where << ": the focus is not in the window";
    bool shown = false;
    test::ModalAnswers answers({[&](QWidget& widget) {
      shown = qobject_cast<CSettingsDlg*>(&widget) != nullptr;
      if (auto* dialog = qobject_cast<QDialog*>(&widget)) dialog->reject();
    }});
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Comma, Qt::ControlModifier);
    return shown;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameSettingsKeyTest, CtrlCommaOpensSettingsFromEveryView) {
  struct Place {
    const char* name;
    std::function<void()> focus;
  };
  const auto command = [this](std::uint16_t id) { return [this, id] { frame->dispatchCommand(id); }; };
  const Place places[] = {
      {"log view", [this] { logView()->setFocus(Qt::OtherFocusReason); }},
      {"find bar", command(cmd::kFind)},
      {"Search Results", command(cmd::kSearchResultsView)},
      {"Record pane", command(cmd::kRecordView)},
      {"Explorer",
       [this] {
         frame->dispatchCommand(cmd::kExplorer);
         if (CExplorerPanel* explorer = frame->explorer().explorerPanel()) explorer->focusList();
       }},
      {"Inspector",
       [this] {
         frame->dispatchCommand(cmd::kInspector);
         if (CInspectorPanel* inspector = frame->inspector().inspectorPanel())
           inspector->view()->setFocus(Qt::OtherFocusReason);
       }},
  };
  for (const Place& place : places)
    EXPECT_TRUE(settingsOpenFrom(place.name, place.focus))
        << place.name << " (focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << ")";
}

}  // namespace
}  // namespace qv::app
