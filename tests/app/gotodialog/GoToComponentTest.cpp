// Go To and the record steps with a stand-in window over a real document: the commands' states, what the
// dialog is told and what its answer moves, and the commands an event tab keeps for itself.

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/fileopening/IFileOpening.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/commandtable/IOwnTabCommands.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/gotodialog/CGoToDlg.h"
#include "app/gotodialog/GoToComponent.h"
#include "app/gotodialog/IGoToHost.h"
#include "app/jobsview/IJobViews.h"
#include "app/views/state/TabView.h"
#include "core/text/utf/Utf.h"
#include "documents/current/CurrentRecord.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "ipc/message/IpcCommand.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/GoToAnswer.h"
#include "support/window/ModalAnswers.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kGoToView = 3;

class FakeGoToHost : public IGoToHost,
                     public IOwnTabCommands,
                     public IStatusSink,
                     public IActiveViewSource,
                     public IStatusStrip,
                     public IFileOpening,
                     public IJobViews,
                     public IInspectorRefresh {
 public:
  const ViewState* findView(std::uint32_t viewId) const override {
    return view && view->viewId == viewId ? view : nullptr;
  }
  QWidget* dialogOwner() override { return nullptr; }
  TabView& tailStateOf(std::uint32_t) override { return tail; }
  std::shared_ptr<const CurrentRecord> currentRecord() override { return nullptr; }
  void openFiles(const IpcCommand&) override {}
  void goToLine(std::uint32_t viewId, const IpcCommand& request) override {
    placed.push_back({viewId, request.line.value_or(0), request.offset.value_or(0)});
  }
  void moveActiveCaretTo(std::uint64_t offset) override { carets.push_back(offset); }
  bool eventTabActive() const override { return eventTab; }
  bool runInMetricsOrEventTab(std::uint16_t id) override {
    if (!eventTab) return false;
    eventCommands.push_back(id);
    return true;
  }
  void onIndexJobProgress(DocumentSession&) override { ++indexReports; }
  void refreshJobViews() override {}
  bool probeNetworkPath(const std::u16string&, std::function<void(const PathObservation&)>) override {
    return false;
  }
  void updateStatusStrip() override { ++stripUpdates; }
  void requestStatusStripRefresh() override {}
  void refreshActiveViewState() override { ++viewStateRefreshes; }
  void scheduleInspectorRefresh() override {}
  void setStatus(const std::u16string& text, bool problem) override { statuses.push_back({text, problem}); }
  ViewState* activeView() const override { return view; }
  DocumentSession* activeDocument() const override { return document; }

  struct Placed {
    std::uint32_t viewId;
    std::uint64_t line;
    std::uint64_t offset;
  };
  struct Status {
    std::u16string text;
    bool problem;
  };
  ViewState* view = nullptr;
  DocumentSession* document = nullptr;
  TabView tail;
  bool eventTab = false;
  std::vector<Placed> placed;
  std::vector<std::uint64_t> carets;
  std::vector<std::uint16_t> eventCommands;
  std::vector<Status> statuses;
  int indexReports = 0;
  int stripUpdates = 0;
  int viewStateRefreshes = 0;
};

class GoToComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { goTo_.registerCommands(table_); }

  // "alpha\nbeta\ngamma\n" in a tab whose caret stands on "beta".
  void openLog() {
    const std::string path = folder_.write("goto.log", "alpha\nbeta\ngamma\n");
    auto made = createDocumentSession(5, utf8ToUtf16(path), {}, harness_.executor(), harness_.callback());
    ASSERT_TRUE(made);
    session_ = std::move(*made);
    ASSERT_TRUE(harness_.waitForIndex(*session_));
    view_.viewId = kGoToView;
    view_.documentId = session_->id();
    host_.view = &view_;
    host_.document = session_.get();
    host_.tail.caret = 6;
    host_.tail.anchor = 6;
    host_.tail.showLineNumbers = true;
  }

  test::TempFolder folder_;
  test::SessionHarness harness_;
  std::unique_ptr<DocumentSession> session_;
  ViewState view_;
  FakeGoToHost host_;
  test::FrameServicesStandIn standIn_;
  GoToComponent goTo_{standIn_.servicesOf(host_), host_, host_, host_, host_, host_};
  CommandTable table_;
};

constexpr std::uint16_t kNavigationCommands[] = {
    cmd::kGoToLine,      cmd::kGoToTime,           cmd::kPreviousRecord, cmd::kNextRecord,
    cmd::kReadFileTimes, cmd::kBuildFullLineIndex, cmd::kRegexWorkbench};

TEST_F(GoToComponentTest, TheCommandsAreGrayedWithoutADocumentYetAlwaysReachTheirHandler) {
  for (const std::uint16_t id : kNavigationCommands) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(table_.routes(id));
    EXPECT_TRUE(*table_.available(id));
    EXPECT_EQ(table_.state(id)->enabled, id == cmd::kRegexWorkbench);
  }
  // Without a tab no dialog opens and nothing moves.
  test::ModalAnswers answers({test::answerGoTo(std::nullopt, std::nullopt)});
  for (const std::uint16_t id : {cmd::kGoToLine, cmd::kNextRecord, cmd::kBuildFullLineIndex})
    ASSERT_TRUE(table_.run(id));
  EXPECT_EQ(answers.unanswered(), 1u);
  EXPECT_TRUE(host_.placed.empty());
  EXPECT_TRUE(host_.statuses.empty());
}

TEST_F(GoToComponentTest, AnEventTabStepsThroughItsOwnRecords) {
  host_.eventTab = true;
  EXPECT_TRUE(table_.state(cmd::kPreviousRecord)->enabled);
  EXPECT_FALSE(table_.state(cmd::kGoToLine)->enabled);
  ASSERT_TRUE(table_.run(cmd::kNextRecord));
  ASSERT_TRUE(table_.run(cmd::kPreviousRecord));
  EXPECT_EQ(host_.eventCommands, (std::vector<std::uint16_t>{cmd::kNextRecord, cmd::kPreviousRecord}));
  EXPECT_TRUE(host_.carets.empty());
}

// The dialog opens on the caret's line with the file's line count, or on its byte offset with the
// file's size; what is typed places the tab, unless the tab was closed while the dialog was open.
TEST_F(GoToComponentTest, TheDialogShowsWhereTheCaretStandsAndWhatIsTypedPlacesTheTab) {
  ASSERT_NO_FATAL_FAILURE(openLog());
  for (const std::uint16_t id : kNavigationCommands) EXPECT_TRUE(table_.state(id)->enabled) << id;

  struct Shown {
    QString title;
    bool onLine = false;
    QString box;
    QString hint;
  };
  Shown line;
  Shown offset;
  test::ModalAnswers answers({
      test::answerGoTo(std::nullopt, QStringLiteral("3"),
                       [&](const CGoToDlg& dialog) {
                         line = {dialog.windowTitle(), dialog.choiceButton(GoToChoice::line)->isChecked(),
                                 dialog.box()->text(), dialog.hintLine()->text()};
                       }),
      [&](QWidget& modal) {
        CGoToDlg* dialog = test::goToDialogOf(modal);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->choiceButton(GoToChoice::offset), Qt::LeftButton);
        offset = {dialog->windowTitle(), false, dialog->box()->text(), dialog->hintLine()->text()};
        test::typeIntoGoTo(*dialog, std::nullopt, QStringLiteral("12"));
      },
      test::answerGoTo(std::nullopt, QStringLiteral("3"), [&](CGoToDlg&) { host_.view = nullptr; }),
  });

  ASSERT_TRUE(table_.run(cmd::kGoToLine));
  EXPECT_EQ(line.title, QStringLiteral("Go To"));
  EXPECT_TRUE(line.onLine);
  EXPECT_EQ(line.box, QStringLiteral("2"));
  EXPECT_EQ(line.hint, QStringLiteral("1 - 3."));
  ASSERT_EQ(host_.placed.size(), 1u);
  EXPECT_EQ(host_.placed[0].viewId, kGoToView);
  EXPECT_EQ(host_.placed[0].line, 3u);
  EXPECT_EQ(host_.stripUpdates, 1);

  ASSERT_TRUE(table_.run(cmd::kGoToTime));
  EXPECT_EQ(offset.title, QStringLiteral("Go To Time"));
  EXPECT_EQ(offset.box, QStringLiteral("6"));
  EXPECT_TRUE(offset.hint.startsWith(QStringLiteral("0 - 17 bytes."))) << offset.hint.toStdString();
  ASSERT_EQ(host_.placed.size(), 2u);
  EXPECT_EQ(host_.placed[1].offset, 12u);

  ASSERT_TRUE(table_.run(cmd::kGoToLine));
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(host_.placed.size(), 2u);
}

TEST_F(GoToComponentTest, RecordStepsMoveTheCaretAndTheIndexCommandsReport) {
  ASSERT_NO_FATAL_FAILURE(openLog());
  ASSERT_TRUE(table_.run(cmd::kNextRecord));
  ASSERT_TRUE(table_.run(cmd::kPreviousRecord));
  EXPECT_EQ(host_.carets, (std::vector<std::uint64_t>{11, 0}));
  EXPECT_TRUE(host_.eventCommands.empty());

  ASSERT_TRUE(table_.run(cmd::kBuildFullLineIndex));
  EXPECT_EQ(host_.indexReports, 1);
  ASSERT_FALSE(host_.statuses.empty());
  EXPECT_EQ(host_.statuses.back().text, u"Building the full line index in the background (see Jobs)...");
  EXPECT_FALSE(host_.statuses.back().problem);
  ASSERT_TRUE(table_.run(cmd::kReadFileTimes));
  EXPECT_EQ(host_.viewStateRefreshes, 1);
}

}  // namespace
}  // namespace qv::app
