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
#include "app/findbar/CSearchBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FindBarOf.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/settings/CSettingsDlg.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/toolpanel/CToolPanel.h"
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

  // The window of the bottom panel's view with this key; null when there is none.
  QWidget* panelView(std::u16string_view key) {
    CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
    for (std::size_t i = 0; panel != nullptr && i < panel->viewCount(); ++i)
      if (panel->viewAt(i)->toolKey() == key) return panel->viewAt(i)->window();
    return nullptr;
  }

  // Ctrl+, as typed with the focus where `focus` put it, inside `target`: true when the settings window
  // opened.
  bool settingsOpenFrom(const char* where, const std::function<void()>& focus,
                        const std::function<QWidget*()>& target) {
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get())) << where;
    focus();
    QWidget* focused = QApplication::focusWidget();
    QWidget* named = target();
    EXPECT_TRUE(focused != nullptr && named != nullptr && (focused == named || named->isAncestorOf(focused)))
        << where << ": the focus is not in that view";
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
    std::function<QWidget*()> target;
  };
  const auto command = [this](std::uint16_t id) { return [this, id] { frame->dispatchCommand(id); }; };
  const auto inPanel = [this](std::u16string_view key) { return [this, key] { return panelView(key); }; };
  const Place places[] = {
      {"log view", [this] { logView()->setFocus(Qt::OtherFocusReason); }, [this] { return logView(); }},
      {"find bar", command(cmd::kFind), [this] { return static_cast<QWidget*>(test::findBarOf(*frame)); }},
      {"Search Results", command(cmd::kSearchResultsView), inPanel(u"search")},
      // The command shows the pane and leaves the focus in the log: the pane is given it, as a click would.
      {"Record pane",
       [this] {
         frame->dispatchCommand(cmd::kRecordView);
         frame->components().bottomPanel_->toolPanel()->focusCurrentView();
       },
       inPanel(u"line")},
      {"Explorer",
       [this] {
         frame->dispatchCommand(cmd::kExplorer);
         if (CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame)) explorer->focusList();
       },
       [this] { return static_cast<QWidget*>(test::panelOf<CExplorerPanel>(*frame)); }},
      {"Inspector",
       [this] {
         frame->dispatchCommand(cmd::kInspector);
         if (CInspectorPanel* inspector = test::panelOf<CInspectorPanel>(*frame))
           inspector->view()->setFocus(Qt::OtherFocusReason);
       },
       [this] { return static_cast<QWidget*>(test::panelOf<CInspectorPanel>(*frame)); }},
  };
  for (const Place& place : places)
    EXPECT_TRUE(settingsOpenFrom(place.name, place.focus, place.target))
        << place.name << " (focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << ")";
}

}  // namespace
}  // namespace qv::app
