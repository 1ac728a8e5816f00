// Export... of a log view with a stand-in window over a real document and the real export service: the
// parts offered, the one proposed, and the tabs that export for themselves.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/docexport/DocumentExportComponent.h"
#include "app/docexport/IDocumentExportHost.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/commandtable/IOwnTabCommands.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/tableexport/ExportService.h"
#include "app/views/state/TabView.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "jobs/joblist/JobList.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

class FakeExportHost : public IDocumentExportHost, public IOwnTabCommands, public IActiveViewSource {
 public:
  TabView& tailStateOf(std::uint32_t) override { return tail; }
  ExportService& tableExport() override { return service; }
  bool activeEventTabHasRows() const override { return eventRows; }
  bool eventTabActive() const override { return eventRows; }
  bool runInMetricsOrEventTab(std::uint16_t id) override {
    if (eventRows) ownTabCommands.push_back(id);
    return eventRows;
  }
  ViewState* activeView() const override { return view; }
  DocumentSession* activeDocument() const override { return document; }

  ViewState* view = nullptr;
  DocumentSession* document = nullptr;
  TabView tail;
  bool eventRows = false;
  ExportService service;
  std::vector<std::uint16_t> ownTabCommands;
};

class DocumentExportComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    export_.registerCommands(table_);
    host_.service.attach(
        nullptr, [] { return ExportEncoding::Utf8; }, &jobs_, [] {}, [](const std::u16string&, bool) {},
        harness_.executor());
    // The question is recorded and the dialog cancelled: nothing is written.
    host_.service.askFile = [this](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
      asked_.push_back(question);
      return std::nullopt;
    };
  }

  // Three lines with "beta" selected and the caret at its end.
  void openLog() {
    const std::string path = folder_.write("export.log", "alpha\nbeta\ngamma\n");
    auto made = createDocumentSession(11, utf8ToUtf16(path), {}, harness_.executor(), harness_.callback());
    ASSERT_TRUE(made);
    session_ = std::move(*made);
    ASSERT_TRUE(harness_.waitForIndex(*session_));
    view_.viewId = 2;
    view_.documentId = session_->id();
    host_.view = &view_;
    host_.document = session_.get();
    host_.tail.anchor = 6;
    host_.tail.caret = 9;
  }

  test::TempFolder folder_;
  test::SessionHarness harness_;
  JobList jobs_;
  std::unique_ptr<DocumentSession> session_;
  ViewState view_;
  FakeExportHost host_;
  test::FrameServicesStandIn standIn_;
  DocumentExportComponent export_{standIn_.servicesOf(host_), host_, host_};
  CommandTable table_;
  std::vector<ExportFileQuestion> asked_;
};

TEST_F(DocumentExportComponentTest, ExportIsGrayedWithoutSomethingToExportYetAlwaysReachesItsHandler) {
  ASSERT_TRUE(table_.routes(cmd::kExport));
  EXPECT_TRUE(*table_.available(cmd::kExport));
  EXPECT_FALSE(table_.state(cmd::kExport)->enabled);
  ASSERT_TRUE(table_.run(cmd::kExport));
  EXPECT_TRUE(asked_.empty());
  // An event tab with events exports them itself.
  host_.eventRows = true;
  EXPECT_TRUE(table_.state(cmd::kExport)->enabled);
  ASSERT_TRUE(table_.run(cmd::kExport));
  EXPECT_EQ(host_.ownTabCommands, std::vector<std::uint16_t>{cmd::kExport});
  EXPECT_TRUE(asked_.empty());
}

TEST_F(DocumentExportComponentTest, ThePartsOfTheDocumentAreOfferedWithTheAskedOneProposed) {
  ASSERT_NO_FATAL_FAILURE(openLog());
  EXPECT_TRUE(table_.state(cmd::kExport)->enabled);
  const std::vector<std::u16string> parts = {u"Selection (3 B)", u"Current line (5 B)", u"Whole file (17 B)"};
  struct Case {
    std::uint8_t kind;
    std::size_t proposed;
  };
  // A plain text has no records: the record asked for falls back to the line.
  constexpr Case kCases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(int{c.kind});
    asked_.clear();
    export_.showExport(c.kind);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].choices, parts);
    EXPECT_EQ(asked_[0].choiceIndex, c.proposed);
  }

  // A part given by a copy too large for the clipboard comes first and is proposed; the selection it
  // repeats is not offered twice.
  asked_.clear();
  const DocumentExportPart given{u"Selection (from a copy)", 6, 9, false};
  export_.showExport(0, &given);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].choices, (std::vector<std::u16string>{u"Selection (from a copy)", u"Current line (5 B)",
                                                            u"Whole file (17 B)"}));
  EXPECT_EQ(asked_[0].choiceIndex, 0u);
}

}  // namespace
}  // namespace qv::app
