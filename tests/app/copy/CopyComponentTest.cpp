// The copy commands with a stand-in window over a real document: their states, what reaches the
// clipboard, the tabs that copy for themselves, and a search result copied from its file.

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/copy/CopyComponent.h"
#include "app/copy/ICopyHost.h"
#include "app/docexport/IDocumentExports.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/commandtable/IOwnTabCommands.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/views/state/TabView.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "ui/base/QtText.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

// Drives CopyComponent through the command table it registers in, with one fake object standing in
// for the window's services. The fixture's openLog puts a real indexed session behind that fake. A
// test then changes the fake's public fields, runs a command by id and reads the outcome from the
// clipboard or from the fake's records. Search results skip the table and go straight to
// copyResultText. The clipboard belongs to the whole application, so SetUp empties it before each
// test.
constexpr std::uint16_t kCopyFileName = 40310;
constexpr std::uint16_t kCopyRecord = 40341;
constexpr std::uint16_t kExportRecord = 40342;
constexpr std::uint16_t kCopyCurrentLine = 40333;

// One object plays every peer, so a test changes the component's whole surroundings by setting
// plain fields. Calls that would move the window are recorded or do nothing.
class FakeCopyHost : public ICopyHost,
                     public IDocumentExports,
                     public IOwnTabCommands,
                     public IStatusSink,
                     public IActiveViewSource,
                     public IToolViews {
 public:
  // The tab id is ignored: this call and knownTailState both answer with the one `tail`, so a
  // changed anchor or caret shows at the component's next question.
  TabView& tailStateOf(std::uint32_t) override { return tail; }
  const TabView* knownTailState(std::uint32_t) const override { return &tail; }
  CTailView* findTailViewOf(std::uint32_t) const override { return nullptr; }
  // Matches by id, so a search result carrying another id, such as the 0 of a closed file, finds
  // no document here and has to be read from disk.
  DocumentSession* findDocument(std::uint32_t documentId) const override {
    return document != nullptr && document->id() == documentId ? document : nullptr;
  }
  CToolPanel* toolPanel() const override { return nullptr; }
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view, bool) override {}
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  // Records the range without touching `tail`: after Select All the caret still stands where the
  // test put it.
  void goToRange(std::uint64_t anchor, std::uint64_t caret) override {
    selections.emplace_back(anchor, caret);
  }
  void showExport(std::uint8_t kind, const DocumentExportPart*) override { exports.push_back(kind); }
  bool eventTabActive() const override { return ownTab; }
  // The return value decides who acts. True means the tab took the command, which is then
  // recorded; false leaves the copying to the component, so the list stays empty in the ordinary
  // case.
  bool runInMetricsOrEventTab(std::uint16_t id) override {
    if (ownTab) ownTabCommands.push_back(id);
    return ownTab;
  }
  void setStatus(const std::u16string& text, bool problem) override { statuses.push_back({text, problem}); }
  ViewState* activeView() const override { return view; }
  DocumentSession* activeDocument() const override { return document; }

  struct Status {
    std::u16string text;
    bool problem;
  };
  // Borrowed pointers into the fixture, which owns both objects. Null, as before openLog, stands
  // for a window without a tab.
  ViewState* view = nullptr;
  DocumentSession* document = nullptr;
  TabView tail;
  bool ownTab = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> selections;
  std::vector<std::uint8_t> exports;
  std::vector<std::uint16_t> ownTabCommands;
  std::vector<Status> statuses;
};

class CopyComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The export peer arrives by this call and not through the constructor; Export Record reaches
    // showExport of the fake by way of it.
    copy_.takePeers(test::offeredPeers<IDocumentExports>(host_));
    copy_.registerCommands(table_);
    QApplication::clipboard()->clear();
  }

  // "alpha\nbeta\ngamma\n" in a tab with "beta" selected.
  void openLog() {
    // Byte offsets used throughout: "alpha" starts at 0, "beta" at 6, "gamma" at 11, and the file
    // is 17 bytes long.
    path_ = folder_.write("copy.log", "alpha\nbeta\ngamma\n");
    auto made = createDocumentSession(9, utf8ToUtf16(path_), {}, harness_.executor(), harness_.callback());
    // A fatal assertion leaves just this helper, which is why the tests call it inside
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(made);
    session_ = std::move(*made);
    // Line numbers and whole lines are asked for later, so the index must be complete before a
    // test goes on.
    ASSERT_TRUE(harness_.waitForIndex(*session_));
    view_.viewId = 4;
    view_.documentId = session_->id();
    host_.view = &view_;
    host_.document = session_.get();
    // The end is exclusive: bytes 6 to 9 hold "beta" and 10 is its line break.
    host_.tail.anchor = 6;
    host_.tail.caret = 10;
  }

  static std::u16string clipboardText() { return ui::fromQString(QApplication::clipboard()->text()); }

  test::TempFolder folder_;
  test::SessionHarness harness_;
  std::string path_;
  std::unique_ptr<DocumentSession> session_;
  ViewState view_;
  FakeCopyHost host_;
  test::FrameServicesStandIn standIn_;
  // Built from references to host_ and standIn_, so both must be declared above it. Members are
  // destroyed in reverse order, which also lets the component go before the host and the session.
  CopyComponent copy_{standIn_.servicesOf(host_), host_, host_, host_};
  CommandTable table_;
};

TEST_F(CopyComponentTest, TheItemsFollowTheDocumentAndTheSelectionAndTheKeysAlwaysReachThem) {
  struct Case {
    std::uint16_t id;
    // The expected enabled state while the host has neither view nor document.
    bool withoutTab;
    bool withDocument;  // and no selection
  };
  constexpr Case kCases[] = {
      {cmd::kCopy, false, false},
      {cmd::kCopyWithLineNumbers, false, false},
      {cmd::kSelectAll, false, true},
      {cmd::kCopyVisibleLines, false, true},
      {kCopyFileName, false, true},
      {cmd::kCopyLineNumber, true, true},
      {cmd::kCopyByteOffset, true, true},
      {kCopyCurrentLine, false, true},
      {40334, false, false},
      {40339, false, false},
      {kCopyRecord, false, true},
      {kExportRecord, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    // Stops here if the id has no route, because the next two lines dereference what the table
    // returns for it.
    ASSERT_TRUE(table_.routes(c.id));
    // Available even where the state below is disabled: graying an item must not keep its key from
    // reaching the handler.
    EXPECT_TRUE(*table_.available(c.id));
    EXPECT_EQ(table_.state(c.id)->enabled, c.withoutTab);
  }
  ASSERT_NO_FATAL_FAILURE(openLog());
  // Anchor and caret both at 6 make an empty selection, while the document stays open.
  host_.tail.caret = host_.tail.anchor;
  for (const Case& c : kCases) EXPECT_EQ(table_.state(c.id)->enabled, c.withDocument) << c.id;
  host_.tail.caret = 10;
  EXPECT_TRUE(table_.state(cmd::kCopy)->enabled);
  EXPECT_TRUE(table_.state(40339)->enabled);
  EXPECT_FALSE(table_.routes(cmd::kExport)) << "Export... belongs to the document export";
}

TEST_F(CopyComponentTest, TheSelectionAndTheFactsOfTheFileGoToTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(openLog());
  ASSERT_TRUE(table_.run(cmd::kCopy));
  EXPECT_EQ(clipboardText(), u"beta");
  ASSERT_TRUE(table_.run(kCopyFileName));
  EXPECT_EQ(clipboardText(), u"copy.log");
  ASSERT_TRUE(table_.run(cmd::kCopyLineNumber));
  EXPECT_EQ(clipboardText(), u"2");
  ASSERT_TRUE(table_.run(cmd::kCopyByteOffset));
  // The offset copied is the caret's, 10, and not the selection's start, 6.
  EXPECT_EQ(clipboardText(), u"10");

  ASSERT_TRUE(table_.run(cmd::kSelectAll));
  ASSERT_EQ(host_.selections.size(), 1u);
  EXPECT_EQ(host_.selections[0], std::make_pair(std::uint64_t{0}, std::uint64_t{17}));
  // Export Record proposes the record at the caret.
  ASSERT_TRUE(table_.run(kExportRecord));
  EXPECT_EQ(host_.exports, std::vector<std::uint8_t>{2});
  EXPECT_TRUE(host_.ownTabCommands.empty());
}

TEST_F(CopyComponentTest, AMetricsOrEventTabCopiesAndSelectsForItself) {
  ASSERT_NO_FATAL_FAILURE(openLog());
  // The log stays open with "beta" selected, so an empty clipboard at the end proves that the tab
  // was asked first and the component then stopped.
  host_.ownTab = true;
  ASSERT_TRUE(table_.run(cmd::kCopy));
  ASSERT_TRUE(table_.run(cmd::kSelectAll));
  EXPECT_EQ(host_.ownTabCommands, (std::vector<std::uint16_t>{cmd::kCopy, cmd::kSelectAll}));
  EXPECT_TRUE(clipboardText().empty());
  EXPECT_TRUE(host_.selections.empty());
}

TEST_F(CopyComponentTest, ASearchResultIsCopiedFromItsSourceOnlyWhileItIsTheOneSearched) {
  ASSERT_NO_FATAL_FAILURE(openLog());
  // An open document answers while it shows what was searched: the match, or its whole line.
  copy_.copyResultText(session_->id(), session_->generation(), utf8ToUtf16(path_), FileIdentity{}, 7, 2,
                       false);
  EXPECT_EQ(clipboardText(), u"et");
  copy_.copyResultText(session_->id(), session_->generation(), utf8ToUtf16(path_), FileIdentity{}, 7, 2,
                       true);
  EXPECT_EQ(clipboardText(), u"beta");
  // A generation one ahead stands for a document reloaded since the search. The id still matches,
  // yet the copy is refused with a problem status.
  copy_.copyResultText(session_->id(), session_->generation() + 1, utf8ToUtf16(path_), FileIdentity{}, 7, 2,
                       true);
  ASSERT_FALSE(host_.statuses.empty());
  EXPECT_EQ(host_.statuses.back().text,
            u"The file has changed since the search (closed or reloaded) - search again.");
  EXPECT_TRUE(host_.statuses.back().problem);

  // A closed file is read where it lies.
  const std::string closed = folder_.write("closed.log", "one\r\ntwo three\r\nfour\n");
  // Offset 9 with length 5 is "three"; the whole line runs from 5 up to the carriage return at 14,
  // which must not be copied along.
  copy_.copyResultText(0, 0, utf8ToUtf16(closed), FileIdentity{}, 9, 5, true);
  EXPECT_EQ(clipboardText(), u"two three");
  const std::u16string gone = utf8ToUtf16(folder_.path("gone.log"));
  // The name was never written, so the read fails, and the status names the full path.
  copy_.copyResultText(0, 0, gone, FileIdentity{}, 0, 3, false);
  EXPECT_EQ(host_.statuses.back().text, u"The file is no longer there: " + gone);
}

}  // namespace
}  // namespace qv::app
