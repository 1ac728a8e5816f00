// The Record pane's field menu through the real main window: finding the field's value, name or pair
// in the open log, the action this window cannot carry out grayed, and exporting the fields to a file
// chosen in the save dialog.

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/fieldactions/FieldCondition.h"
#include "app/findbar/CSearchBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FindBarOf.h"
#include "app/frame/support/FramePeers.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/recordpane/FieldListView.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/menus/PopupMenu.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// SetUp dispatches this command after the log is open and before it reads the bottom panel's line
// view.
constexpr std::uint16_t kRecordCommand = 40332;
// Three records with the same keys. The user ann occurs only in the second and the level info only
// in the first and third, so a hit's offset tells which record a find stopped in. Changing any
// text here shifts the offsets used in the tests.
constexpr char kFieldsLog[] =
    "level=info user=bob msg=hello\n"
    "level=warn user=ann msg=careful\n"
    "level=info user=bob msg=again\n";
// Offsets of the second and third line starts. The first line is 29 characters plus its newline,
// giving 30; the second is 31 plus its newline, giving 62.
constexpr std::uint64_t kSecondLine = 30;
constexpr std::uint64_t kThirdLine = 62;

// Quotes are expected around an empty value, around one with a space or tab at either end, and
// around one that already starts and ends with the same quote mark. A lone quote or a mismatched
// pair stays bare. Quotes inside the value are not escaped, so "x" becomes ""x"".
TEST(FieldConditionText, QuotesOnlyValuesThatWouldReadOtherwise) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"bob", u"user = bob"},         {u"", u"user = \"\""},     {u" x", u"user = \" x\""},
      {u"x\t", u"user = \"x\t\""},     {u"'", u"user = '"},       {u"'x'", u"user = \"'x'\""},
      {u"\"x\"", u"user = \"\"x\"\""}, {u"'x\"", u"user = 'x\""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(fieldConditionText(u"user", value), expected);
}

// Each test starts with a shown main window, the three-record log open, and the Record pane
// displaying the second record. The tests then move the caret, open a field menu and check where
// the selection lands.
class FrameFieldActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    // The start request has to be complete before the frame is constructed from it. With session
    // restore off, the log opened below does not compete with views of an earlier session.
    start.restoreSession = false;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    frame->show();
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write("fields.log", kFieldsLog)));
    frame->openFiles(open);
    const ViewState* view = frame->workspace()->activeView();
    ASSERT_NE(view, nullptr);
    viewId = view->viewId;
    frame->dispatchCommand(kRecordCommand);
    pane = frame->components().bottomPanel_->lineView();
    ASSERT_NE(pane, nullptr);
    moveCaretTo(kSecondLine);
    // The pane may fill later than the caret move, so the wait is on its content. The row check
    // comes first because rowOf gives -1 until the key is listed.
    ASSERT_TRUE(
        test::waitForQtCondition([&] { return rowOf(u"user") >= 0 && cell(rowOf(u"user"), 1) == u"ann"; }));
  }

  // Puts the caret at a file offset and drops any selection, since caret and anchor become equal.
  // The fields are written directly, so onCaretMoved has to follow for the frame to learn of the
  // change. It returns void because the gtest ASSERT macros need that.
  void moveCaretTo(std::uint64_t offset) {
    TabView* view = frame->currentDocument(viewId).view;
    ASSERT_NE(view, nullptr);
    view->caret = view->anchor = offset;
    view->caretAtEnd = false;
    frame->onCaretMoved(viewId);
  }
  // Column 0 holds the field's key and column 1 its value.
  std::u16string cell(int row, int column) const {
    return ui::fromQString(pane->fieldList().model()->index(row, column).data().toString());
  }
  // Gives the first row with this key, or -1 when there is none. Callers look the row up again
  // after moving the caret, because the pane then shows another record.
  int rowOf(std::u16string_view key) const {
    for (int r = 0; r < pane->fieldList().model()->rowCount(); ++r)
      if (cell(r, 0) == key) return r;
    return -1;
  }
  // Right-clicks the row as the user does and picks `id` from the menu that opens.
  PaneMenu chooseFromRowMenu(int row, int id) {
    PaneMenu shown;
    // Takes the place of the real popup: it copies the offered menu for the caller to inspect and
    // answers with the id at once, so no menu waits for input.
    pane->menuRunner = [&](const PaneMenu& menu, QPoint) {
      shown = menu;
      return id;
    };
    FieldListView& list = pane->fieldList();
    const QRect place = list.visualRect(list.model()->index(row, 0));
    QContextMenuEvent event(QContextMenuEvent::Mouse, place.center(),
                            list.viewport()->mapToGlobal(place.center()));
    // The event goes to the viewport because the row rectangle is in viewport coordinates.
    // sendEvent delivers it before returning, so the menu has been captured when the helper
    // returns it.
    QApplication::sendEvent(list.viewport(), &event);
    return shown;
  }

  // Members are destroyed in reverse order, so the frame goes away before the start request and
  // the folder holding the log. The pane pointer is not owned; it belongs to the frame's widgets.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::uint32_t viewId = 0;
  CLineView* pane = nullptr;
};

TEST_F(FrameFieldActionsTest, FindFieldEqualsValueFindsTheNextRecordWithIt) {
  const int row = rowOf(u"level");
  ASSERT_GE(row, 0);
  moveCaretTo(0);
  // The second record has level warn, so seeing info proves that the pane has moved to the first
  // record before the menu is opened.
  ASSERT_TRUE(test::waitForQtCondition([&] { return cell(rowOf(u"level"), 1) == u"info"; }));
  // The field actions have consecutive ids from the base: 0 finds the value, 1 the field, 2 the
  // field with its value, and 3 is the folder search.
  const PaneMenu menu = chooseFromRowMenu(rowOf(u"level"), kCmdFieldActionBase + 2);
  // Only finding in a folder is beyond this window.
  for (int action = 0; action < 6; ++action)
    EXPECT_EQ(findPaneMenuItem(menu, kCmdFieldActionBase + action)->enabled, action != 3) << action;
  EXPECT_TRUE(findPaneMenuItem(menu, kCmdExportFields)->enabled);

  ASSERT_NE(test::findBarOf(*frame), nullptr);
  const FindSettings query = test::findBarOf(*frame)->currentQuery();
  EXPECT_EQ(query.text, u"level = info");
  EXPECT_TRUE(query.structured);
  // The find starts in the caret's record; Find Next goes on to the third, the next one at that level.
  const auto selected = [&](std::uint64_t from, std::uint64_t to) {
    // A selection may have its caret at either end, so the smaller and larger offsets are compared
    // instead of caret and anchor.
    return test::waitForQtCondition([&] {
      const TabView* view = frame->currentDocument(viewId).view;
      return view != nullptr && std::min(view->caret, view->anchor) == from &&
             std::max(view->caret, view->anchor) == to;
    });
  };
  // Only the value is selected, not the whole pair: "level=" takes six characters, so info spans 6
  // to 10. In the third record the same span is 68 to 72, past the second record, whose level is
  // warn.
  EXPECT_TRUE(selected(6, 10));
  frame->dispatchCommand(cmd::kFindNext);
  EXPECT_TRUE(selected(kThirdLine + 6, kThirdLine + 10));
}

// The value alone is found as literal text (no field condition), the field as "name exists".
TEST_F(FrameFieldActionsTest, FindValueAndFindFieldFindTheirRecords) {
  struct Case {
    int action;
    std::u16string query;
    bool fieldQuery;
    std::uint64_t from, to;
  };
  // In the second record "user" starts at column 11 and its value at 16. The literal find
  // therefore selects ann at 46 to 49, while the exists query selects the whole pair user=ann at
  // 41 to 49.
  const Case cases[] = {
      {0, u"ann", false, kSecondLine + 16, kSecondLine + 19},
      {1, u"user exists", true, kSecondLine + 11, kSecondLine + 19},
  };
  for (const Case& c : cases) {
    // Each case starts again from the beginning of the record, which also clears the selection
    // left by the case before.
    moveCaretTo(kSecondLine);
    ASSERT_TRUE(test::waitForQtCondition([&] { return cell(rowOf(u"user"), 1) == u"ann"; }));
    chooseFromRowMenu(rowOf(u"user"), kCmdFieldActionBase + c.action);
    EXPECT_EQ(test::findBarOf(*frame)->currentQuery().text, c.query);
    EXPECT_EQ(test::findBarOf(*frame)->currentQuery().structured, c.fieldQuery);
    // The caret is read only once the search has ended, otherwise the old position could be
    // compared. A failed search also ends this wait, so failure is checked separately below, with
    // the status text in the message.
    EXPECT_TRUE(test::waitForQtCondition([&] {
      const ViewState* view = frame->workspace()->findView(viewId);
      return view != nullptr && view->findState != FindState::Searching;
    }));
    const ViewState* view = frame->workspace()->findView(viewId);
    EXPECT_NE(view->findState, FindState::Failed) << c.action << " " << toUtf8(view->findStatus);
    const TabView* tail = frame->currentDocument(viewId).view;
    EXPECT_EQ(std::min(tail->caret, tail->anchor), c.from) << c.action;
    EXPECT_EQ(std::max(tail->caret, tail->anchor), c.to) << c.action;
  }
}

TEST_F(FrameFieldActionsTest, ExportFieldsWritesTheChosenRowsToTheChosenFile) {
  const std::string target = folder.path("out.csv");
  std::vector<ExportFileQuestion> asked;
  // Answers in place of the save dialog and records each question, so the test can check both what
  // was proposed and that it was asked exactly once.
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked.push_back(question);
    return ExportChoice{utf8ToUtf16(target), 1, 0};  // CSV, all rows
  };
  // A click on the row, as the user selects it (modifiers a key of an earlier test left would extend a
  // programmatic selection).
  FieldListView& list = pane->fieldList();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                    list.visualRect(list.model()->index(rowOf(u"msg"), 0)).center());
  ASSERT_EQ(list.selectionModel()->selectedRows().size(), 1);
  chooseFromRowMenu(rowOf(u"msg"), kCmdExportFields);
  ASSERT_EQ(asked.size(), 1u);
  // The answer given above is choice 0, although the dialog proposes 1. The file must therefore
  // contain all three fields and not just the selected msg row.
  EXPECT_EQ(asked[0].choices, (std::vector<std::u16string>{u"All fields (3)", u"Selected fields (1)"}));
  EXPECT_EQ(asked[0].choiceIndex, 1u) << "a partial selection proposes the selected rows";
  // The export may still be running after the menu command returns, so the file is opened only
  // when the service reports that it has finished.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));

  QFile written(QString::fromStdString(target));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The expected file has a header row and CRLF line ends. The status message counts the three
  // fields without the header.
  EXPECT_EQ(written.readAll().toStdString(), "Key,Value\r\nlevel,warn\r\nuser,ann\r\nmsg,careful\r\n");
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()), "Exported 3 fields to " + target);
}

// The Inspector's record fields have the same menu: right-click a field, and Find Field = Value finds
// the next record with it; what this window cannot do is grayed.
TEST_F(FrameFieldActionsTest, TheInspectorsFieldMenuFindsTheFieldsValue) {
  ASSERT_NE(test::panelOf<CInspectorPanel>(*frame), nullptr);
  if (test::panelOf<CInspectorPanel>(*frame)->isHidden()) frame->dispatchCommand(40051);  // View > Inspector
  CInspectorView* inspector = test::panelOf<CInspectorPanel>(*frame)->view();
  ASSERT_FALSE(inspector->isHidden());
  // Finds the hit area of the field row user = ann, skipping areas that are not rows and rows that
  // are not record fields. It gives null until the Inspector shows the second record, which is
  // what the wait below relies on.
  const auto userRow = [&]() -> const InspectorHitArea* {
    const InspectorModel& model = inspector->model();
    for (const InspectorHitArea& area : inspector->currentLayout().areas) {
      if (area.hit.kind != InspectorHitKind::Row || !area.hit.hasRow()) continue;
      const InspectorRow& row = model.sections[area.hit.section].rows[area.hit.row];
      if (row.isField && row.label == u"user" && row.value == u"ann") return &area;
    }
    return nullptr;
  };
  ASSERT_TRUE(test::waitForQtCondition([&] { return userRow() != nullptr; }));
  // Layout rectangles are in content coordinates, so the scroll position is subtracted to get the
  // point in the viewport.
  const QPoint at = userRow()->rect.center() - QPoint(0, inspector->scrollPosition());

  std::vector<std::pair<QString, bool>> offered;
  // Lists the offered items without separators and picks one by its text, where & marks the
  // mnemonic letter. An answer of 0 means that the wanted item was not found.
  inspector->menuRunner = [&](QMenu& menu, QPoint) {
    int chosen = 0;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      offered.emplace_back(action->text(), action->isEnabled());
      if (action->text() == QStringLiteral("Find &Field = Value")) chosen = ui::menuCommandOf(action);
    }
    return chosen;
  };
  // A real right-click sends a button press before the context menu event, so both are sent, at
  // the same point.
  QMouseEvent press(QEvent::MouseButtonPress, at, inspector->viewport()->mapToGlobal(at), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(inspector->viewport(), &press);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, inspector->viewport()->mapToGlobal(at));
  QApplication::sendEvent(inspector->viewport(), &menu);

  // The Inspector's menu may hold other items first; the six field actions are expected at its
  // end, in this order.
  const std::vector<std::pair<QString, bool>> fieldItems(offered.end() - 6, offered.end());
  EXPECT_EQ(fieldItems, (std::vector<std::pair<QString, bool>>{
                            {QStringLiteral("Find This &Value"), true},
                            {QStringLiteral("Find Records with This F&ield"), true},
                            {QStringLiteral("Find &Field = Value"), true},
                            {QStringLiteral("Find Value in F&older..."), false},
                            {QStringLiteral("Create Alert for This V&alue..."), true},
                            {QStringLiteral("Create Alert for Field = Val&ue..."), true},
                        }));
  ASSERT_NE(test::findBarOf(*frame), nullptr);
  EXPECT_EQ(test::findBarOf(*frame)->currentQuery().text, u"user = ann");
  EXPECT_TRUE(test::findBarOf(*frame)->currentQuery().structured);
  // The caret was already in the second record, so the find stops there and selects ann at 46 to
  // 49.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const TabView* tail = frame->currentDocument(viewId).view;
    return std::min(tail->caret, tail->anchor) == kSecondLine + 16 &&
           std::max(tail->caret, tail->anchor) == kSecondLine + 19;
  }));
}

}  // namespace
}  // namespace qv::app
