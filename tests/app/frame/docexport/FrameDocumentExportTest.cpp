// Export... of a log view through the real main window: Ctrl+Shift+S offers the parts of the document
// and the file types, and writes the chosen part in the background; the Record pane's Export button
// proposes the current line; a copy too large to ask for offers the export in its place.

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ArchiveTab.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/views/recordpane/CLineView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "jobs/joblist/Job.h"
#include "jobs/joblist/JobList.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/window/HeaderButton.h"
#include "support/window/QtWaitFor.h"
#include "support/window/QtWaitForProgress.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kRecordPaneCommand = 40332;
constexpr char kExportLog[] =
    "{\"level\":\"info\",\"msg\":\"start\"}\n{\"level\":\"error\",\"msg\":\"disk full\"}\n"
    "{\"level\":\"info\",\"msg\":\"stop\"}\n";

class FrameDocumentExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    test::openFileInFrame(*frame, folder.write("app.log", kExportLog));
    const ViewState* view = frame->workspace()->activeView();
    ASSERT_NE(view, nullptr);
    viewId = view->viewId;
    frame->tableExport().askFile = [this](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
      asked.push_back(question);
      if (!answer) return std::nullopt;
      return *answer;
    };
  }

  void moveCaretTo(std::uint64_t offset) {
    TabView* view = frame->currentDocument(viewId).view;
    ASSERT_NE(view, nullptr);
    view->caret = view->anchor = offset;
    view->caretAtEnd = false;
    frame->onCaretMoved(viewId);
  }

  // Opens the active log view's context menu as the Menu key does, lists its items and chooses the one
  // whose text is `choose` (none: closes it).
  std::vector<std::u16string> contextMenu(const std::u16string& choose = {}) {
    std::vector<std::u16string> texts;
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    if (pane == nullptr || pane->tailView() == nullptr) return texts;
    QTimer::singleShot(50, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        texts.push_back(ui::fromQString(action->text()));
        if (!choose.empty() && texts.back() == choose) chosen = action;
      }
      if (chosen == nullptr) {
        menu->close();
        return;
      }
      menu->setActiveAction(chosen);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(8, 8),
                              pane->tailView()->mapToGlobal(QPoint(8, 8)));
    QApplication::sendEvent(pane->tailView(), &request);
    return texts;
  }

  std::string exported() {
    // Bounded by a stall, not a time: a 40 MiB compressed log exports slowly through a sanitizer build.
    // The export writes a temporary beside its target, so the folder's bytes say it moves; an export of
    // matching lines may write nothing until its end, so the share its job has read counts too, and the
    // tab's own decoding, which an export of a compressed log can wait on.
    EXPECT_TRUE(test::waitForQtProgress([&] { return !frame->tableExport().running(); },
                                        [&] { return folderBytes() + readShare() + decodedBytes(); }));
    QFile file(QString::fromStdString(target));
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
  }

  std::uint64_t folderBytes() const {
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(target).parent_path(), error))
      if (entry.is_regular_file(error)) {
        const std::uintmax_t size = entry.file_size(error);
        if (!error) bytes += size;
      }
    return bytes;
  }
  // In millionths, summed over the jobs that are still running.
  std::uint64_t readShare() const {
    double share = 0;
    for (const Job& job : frame->jobList().jobs())
      if (job.active() && job.progress > 0) share += job.progress;
    return static_cast<std::uint64_t>(share * 1e6);
  }
  std::uint64_t decodedBytes() const {
    const DocumentSession* document = frame->activeDocument();
    return document == nullptr ? 0 : document->size();
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::uint32_t viewId = 0;
  std::string target = folder.path("out.txt");
  std::vector<ExportFileQuestion> asked;
  std::optional<ExportChoice> answer;
};

TEST_F(FrameDocumentExportTest, TheKeyOffersThePartsAndWritesTheChosenOneAsChosen) {
  moveCaretTo(35);                                   // in the second line
  answer = ExportChoice{utf8ToUtf16(target), 2, 3};  // CSV of the whole file
  QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(asked.size(), 1u);
  const ExportFileQuestion& question = asked[0];
  EXPECT_EQ(question.defaultName, u"app-export");
  ASSERT_EQ(question.types.size(), 5u) << "a JSON Lines log has records";
  EXPECT_EQ(question.types[0].label, u"Original bytes (*.log)");
  EXPECT_EQ(question.types[4].pattern, u"*.jsonl");
  ASSERT_EQ(question.choices.size(), 3u);
  EXPECT_EQ(question.choices[0].substr(0, 14), u"Current line (");
  EXPECT_EQ(question.choices[1].substr(0, 16), u"Current record (");
  EXPECT_EQ(question.choices[2].substr(0, 12), u"Whole file (");
  EXPECT_EQ(question.choiceIndex, 2u) << "without a selection the whole file is proposed";
  EXPECT_EQ(exported(), "level,msg\r\ninfo,start\r\nerror,disk full\r\ninfo,stop\r\n");
  EXPECT_EQ(utf16ToUtf8(frame->components().status_->statusText()), "Exported to " + target);

  // A cancelled dialog writes nothing and says nothing.
  answer.reset();
  QFile::remove(QString::fromStdString(target));
  frame->dispatchCommand(cmd::kExport);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
}

// An archive entry's tab proposes the folder of the archive file, whatever the entry's name says (one
// that climbs out of its folder included), and writes the entry's own decompressed lines.
TEST_F(FrameDocumentExportTest, AnArchiveEntryExportsFromTheArchivesFolder) {
  // A folder of their own, apart from the log the fixture opened, so that the folder proposed tells the
  // tabs apart.
  std::filesystem::create_directories(folder.path("archives"));
  // The whole file, wherever the dialog lists it (the line and record parts come with the caret's line).
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked.push_back(question);
    for (std::size_t i = 0; i < question.choices.size(); ++i) {
      if (question.choices[i].starts_with(u"Whole file (")) return ExportChoice{utf8ToUtf16(target), 0, i};
    }
    return std::nullopt;
  };
  int archives = 0;
  for (const char* entry : {"api/app.log", "../../../../../../../../etc/app.log"}) {
    SCOPED_TRACE(entry);
    const std::string zip = folder.path("archives/logs" + std::to_string(++archives) + ".zip");
    test::writeArchive(zip, test::Format::Zip, test::Filter::None, {{entry, kExportLog}});
    DocumentSession* session = test::openArchiveTab(*frame, utf8ToUtf16(zip) + u"::" + utf8ToUtf16(entry));
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(
        test::waitForQtCondition([&] { return session->size() == std::string_view(kExportLog).size(); }));
    asked.clear();
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].folder, utf8ToUtf16(folder.path("archives")));
    EXPECT_EQ(asked[0].defaultName, u"app-export");
    EXPECT_EQ(exported(), kExportLog);
  }
}

// The whole of a compressed log is exported to its end, also while its tab is still decompressing it;
// so are the lines a find matches.
TEST_F(FrameDocumentExportTest, AWholeCompressedLogIsExportedToItsEnd) {
  const std::string last = "2026-12-14 11:41:00 ERROR the last line\n";
  const std::string text = test::numberedLines(40u << 20) + "\n" + last;
  const struct {
    const char* name;
    const char16_t* find;  // the find set in the tab; its matching lines are exported
    std::string expected;
  } cases[] = {{"whole.log.gz", u"", text}, {"matching.log.gz", u"the last line", last}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string gz = folder.path(c.name);
    test::writeCompressed(gz, test::Filter::Gzip, text);
    ASSERT_NE(test::openArchiveTab(*frame, utf8ToUtf16(gz)), nullptr);
    ASSERT_FALSE(frame->activeDocument()->decodedWhole()) << "the tab has decoded it all already";
    frame->workspace()->activeView()->findQuery.text = c.find;
    // The part chosen by its label: which others the tab offers depends on where its caret is.
    const std::u16string_view wanted = *c.find == 0 ? u"Whole file (" : u"Lines matching ";
    bool offered = false;
    frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
      for (std::size_t i = 0; i < question.choices.size(); ++i)
        if (question.choices[i].starts_with(wanted)) {
          offered = true;
          return ExportChoice{utf8ToUtf16(target), 0, i};
        }
      return std::nullopt;
    };
    frame->dispatchCommand(cmd::kExport);
    ASSERT_TRUE(offered);
    const std::string exportedText = exported();
    EXPECT_EQ(exportedText.size(), c.expected.size());
    EXPECT_TRUE(exportedText == c.expected);
    frame->tableExport().askFile = nullptr;
  }
}

TEST_F(FrameDocumentExportTest, TheRecordPaneExportsTheCurrentLineAndAFindOffersTheMatchingLines) {
  frame->dispatchCommand(kRecordPaneCommand);
  ASSERT_NE(frame->components().bottomPanel_->lineView(), nullptr);
  moveCaretTo(35);
  answer = ExportChoice{utf8ToUtf16(target), 0, 0};
  QWidget* button = test::headerButtonOf(*frame->components().bottomPanel_->toolPanel(), 4);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].choices[asked[0].choiceIndex].substr(0, 14), u"Current line (");
  EXPECT_EQ(exported(), "{\"level\":\"error\",\"msg\":\"disk full\"}\n");

  // With a find set, the last part is the lines it matches, written as text.
  frame->workspace()->findView(viewId)->findQuery.text = u"info";
  answer.reset();
  frame->dispatchCommand(cmd::kExport);
  ASSERT_EQ(asked.size(), 2u);
  const std::vector<std::u16string>& choices = asked[1].choices;
  ASSERT_FALSE(choices.empty());
  EXPECT_EQ(choices.back(), u"Lines matching \"info\"");
  answer = ExportChoice{utf8ToUtf16(target), 1, choices.size() - 1};
  frame->dispatchCommand(cmd::kExport);
  EXPECT_EQ(exported(), "{\"level\":\"info\",\"msg\":\"start\"}\n{\"level\":\"info\",\"msg\":\"stop\"}\n");
}

// The log view's context menu shows each item's shortcut, offers the record commands only where the
// format has records, and Export Current Record... proposes the record at the caret.
TEST_F(FrameDocumentExportTest, TheContextMenuExportsTheCurrentRecordWhereTheFormatHasRecords) {
  moveCaretTo(35);
  const std::vector<std::u16string> offered = contextMenu(u"Export Current Record...");
  const auto has = [&offered](std::u16string_view text) {
    return std::find(offered.begin(), offered.end(), text) != offered.end();
  };
  EXPECT_TRUE(has(u"Copy Current &Record"));
  EXPECT_TRUE(has(u"Select &All\tCtrl+A"));
  EXPECT_TRUE(has(u"&Find...\tCtrl+F"));
  EXPECT_TRUE(has(u"Word &Wrap\tAlt+Z"));
  EXPECT_TRUE(has(u"En&coding")) << "a submenu's title carries no shortcut";
  ASSERT_EQ(asked.size(), 1u) << "Export Current Record... asks where to write";
  EXPECT_EQ(asked[0].choices[asked[0].choiceIndex].substr(0, 16), u"Current record (");

  // Plain text has no records: neither record command is offered.
  test::openFileInFrame(*frame, folder.write("plain.txt", "one\ntwo\n"));
  const std::vector<std::u16string> plain = contextMenu();
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(std::find(plain.begin(), plain.end(), u"Copy Current &Record"), plain.end());
  EXPECT_EQ(std::find(plain.begin(), plain.end(), u"Export Current Record..."), plain.end());
}

// An application log whose records carry a stack trace: the JSON Lines export of the lines matching a
// find writes each matching record whole, its later lines included, as one object.
TEST_F(FrameDocumentExportTest, JsonLinesOfMatchingLinesWritesWholeMultiLineRecords) {
  test::openFileInFrame(*frame, folder.write("service.log",
                                             "2024-01-02 10:00:00.000 INFO start\n"
                                             "2024-01-02 10:00:01.000 ERROR request failed\n"
                                             "java.lang.IllegalStateException: boom\n"
                                             "    at com.example.Worker.run(Worker.java:10)\n"
                                             "2024-01-02 10:00:02.000 INFO stop\n"));
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  frame->workspace()->findView(view->viewId)->findQuery.text = u"ERROR";
  frame->dispatchCommand(cmd::kExport);
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(asked[0].types.size(), 5u) << "the log has records";
  const std::vector<std::u16string>& choices = asked[0].choices;
  ASSERT_EQ(choices.back(), u"Lines matching \"ERROR\"");
  answer = ExportChoice{utf8ToUtf16(target), 4, choices.size() - 1};
  frame->dispatchCommand(cmd::kExport);
  EXPECT_EQ(
      exported(),
      "{\"timestamp\":\"2024-01-02 10:00:01.000\",\"level\":\"ERROR\",\"message\":\"request failed\\n"
      "java.lang.IllegalStateException: boom\\n    at com.example.Worker.run(Worker.java:10)\",\"exception\":"
      "\"java.lang.IllegalStateException\",\"exceptionMessage\":\"boom\",\"frames\":1,\"lines\":3}\r\n");
}

}  // namespace
}  // namespace qv::app
