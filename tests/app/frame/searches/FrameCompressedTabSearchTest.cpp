// A search of the open logs in the real main window while a compressed log's tab is still decoding it:
// the search reads the log to its end, past what the tab had decoded when the search began, and a log
// cut short is searched up to the cut and said to be incomplete. What it finds is kept as evidence.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/evidence/IAiEvidence.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ArchiveTab.h"
#include "app/frame/support/EvidenceOutcome.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/SaveAsEvidenceClick.h"
#include "app/frame/support/ShownFrame.h"
#include "app/problems/ProblemKey.h"
#include "app/problems/ProblemsComponent.h"
#include "app/searches/ISearchSessions.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/store/EvidenceStore.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/CommandOutput.h"
#include "support/files/TempFolder.h"
#include "support/window/HeaderButton.h"
#include "support/window/QtWaitFor.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameCompressedTabSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }

  SearchService& searches() { return frame->workspace()->searchService(); }

  // The open logs searched for `text`, shown in Search Results; the session once it has ended.
  std::uint64_t searchOpenLogs(std::u16string text) {
    SearchRequest request;
    request.scope = SearchRequest::Scope::openSources;
    request.query.text = std::move(text);
    const SearchService::Started started = searches().startRequest(request);
    EXPECT_NE(started.session, 0u);
    test::peerOf<app::ISearchSessions>(*frame).showSearchSession(started.session);
    EXPECT_TRUE(test::waitForQtCondition(
        [&] {
          const auto summary = searches().summaryText(started.session);
          return summary && summary->state != SessionState::running;
        },
        std::chrono::seconds(240)));
    return started.session;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameCompressedTabSearchTest, ASearchReadsACompressedTabToItsEnd) {
  const std::string head = test::numberedLines(40u << 20);
  const std::string text = head + "2026-12-14 11:41:00 ERROR the LASTNEEDLE line\n";
  const std::string gz = folder.path("big.log.gz");
  test::writeCompressed(gz, test::Filter::Gzip, text);
  DocumentSession* session = test::openArchiveTab(*frame, utf8ToUtf16(gz));
  ASSERT_NE(session, nullptr);
  ASSERT_FALSE(session->decodedWhole()) << "the tab has decoded it all already: nothing to show";

  const std::uint64_t id = searchOpenLogs(u"LASTNEEDLE");
  const auto summary = searches().summaryText(id);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->state, SessionState::completed) << toUtf8(summary->summary);
  ASSERT_EQ(summary->stored, 1u) << toUtf8(summary->summary);
  const SearchService::HitPage page = searches().viewPage(id, 0);
  ASSERT_EQ(page.hits.size(), 1u);
  EXPECT_EQ(page.hits[0].lineStart, text.rfind('\n', text.find("LASTNEEDLE")) + 1);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
    return results->loadedCount() == 1 && !results->loading();
  }));

  // Kept as evidence from Search Results, however far the tab has decoded by then.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  test::saveShownSearchAsEvidence(*frame);
  test::waitForEvidenceOutcome(*frame);
  const auto listing = test::peerOf<IReportedEvidence>(*frame).evidenceStore()->list(0, 10);
  ASSERT_EQ(listing.entries.size(), 1u) << toUtf8(frame->components().status_->statusText());
  const std::string zip = toUtf8(
      test::peerOf<IReportedEvidence>(*frame).evidenceStore()->packagePath(listing.entries.front().id));
  const auto manifest =
      parseEvidenceManifest(utf8ToUtf16(test::commandOutput("unzip -p '" + zip + "' manifest.json")));
  ASSERT_TRUE(manifest) << toUtf8(manifest.problem());
  ASSERT_EQ(manifest->hits.size(), 1u);
  EXPECT_TRUE(manifest->hits[0].captured);
  EXPECT_TRUE(manifest->completeness.complete);
  EXPECT_NE(test::commandOutput("unzip -p '" + zip + "' sources/source-001/records.jsonl").find("LASTNEEDLE"),
            std::string::npos);
}

TEST_F(FrameCompressedTabSearchTest, ACutCompressedTabIsSearchedToTheCutAndSaidIncomplete) {
  const std::string head = test::numberedLines(20u << 20);
  const std::string text =
      head + "2026-12-14 11:41:00 ERROR the MIDNEEDLE line\n" + test::numberedLines(40u << 20);
  const std::string cut = folder.path("cut.log.gz");
  test::writeCutGzip(cut, text);
  DocumentSession* session = test::openArchiveTab(*frame, utf8ToUtf16(cut));
  ASSERT_NE(session, nullptr);
  ASSERT_FALSE(session->decodedWhole()) << "the tab has decoded it all already: nothing to show";

  const std::uint64_t id = searchOpenLogs(u"MIDNEEDLE");
  const auto summary = searches().summaryText(id);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->state, SessionState::incomplete) << toUtf8(summary->summary);
  EXPECT_EQ(summary->statusText, u"cut.log.gz: the archive is damaged or truncated");
  ASSERT_EQ(summary->stored, 1u) << toUtf8(summary->summary);
  EXPECT_EQ(searches().viewPage(id, 0).hits.at(0).lineStart, text.rfind('\n', text.find("MIDNEEDLE")) + 1);
}

// A 4 GiB gzip bomb made as one stream of members (a line, then zeros compressed about 1,030 to 1): its
// tab stops at the expansion ratio an archive member is held to and says so in Problems, and a search of
// the open logs with it open ends, incomplete for that reason, with Save as Evidence offered for it.
TEST_F(FrameCompressedTabSearchTest, AGzipBombStopsAtTheArchiveLimitAndASearchOfItEnds) {
  const std::string zeros = folder.path("zeros.gz");
  test::commandOutput("head -c 67108864 /dev/zero | gzip -6 > '" + zeros + "'");
  const std::string gz = folder.path("bomb.log.gz");
  test::writeCompressed(gz, test::Filter::Gzip, "2026-12-14 11:41:00 ERROR the BOMBNEEDLE line\n");
  test::commandOutput("for n in $(seq 64); do cat '" + zeros + "'; done >> '" + gz + "'");
  ASSERT_GT(std::filesystem::file_size(gz), 64 * std::filesystem::file_size(zeros))
      << "4 GiB of zeros in all";
  DocumentSession* session = test::openArchiveTab(*frame, utf8ToUtf16(gz));
  ASSERT_NE(session, nullptr);

  const std::uint64_t id = searchOpenLogs(u"BOMBNEEDLE");
  const auto summary = searches().summaryText(id);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->state, SessionState::incomplete) << toUtf8(summary->summary);
  EXPECT_EQ(
      summary->statusText,
      u"bomb.log.gz: a safety limit stopped reading it (entries, size, expansion ratio or decoder memory)");
  EXPECT_EQ(summary->stored, 1u) << toUtf8(summary->summary);

  ASSERT_TRUE(
      test::waitForQtCondition([&] { return session->readStopped() == ArchiveFailure::SafetyLimit; }));
  const Problem* problem = nullptr;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    problem = frame->components().problems_->problems().find(problemKey(u"stopped", utf8ToUtf16(gz)));
    return problem != nullptr;
  })) << "Problems does not say why the tab stopped";
  EXPECT_EQ(
      problem->description,
      u"Not read to its end: a safety limit stopped reading it (entries, size, expansion ratio or decoder "
      u"memory)");
  EXPECT_LT(session->size(), 1u << 30) << "decoding went on past the limit";

  ASSERT_TRUE(test::waitForQtCondition([&] {
    CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
    return results->loadedCount() == 1 && !results->loading();
  }));
  // Save as Evidence is offered for the ended search, and its outcome is said as what it is: a package
  // that says the search was incomplete, or why none was saved.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  frame->components().bottomPanel_->toolPanel()->refreshActiveView();
  QWidget* save = test::headerButtonOf(*frame->components().bottomPanel_->toolPanel(),
                                       CSearchResultsView::kActionSaveAsEvidence);
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->isEnabled());
  test::saveShownSearchAsEvidence(*frame);
  test::waitForEvidenceOutcome(*frame);
  const auto listing = test::peerOf<IReportedEvidence>(*frame).evidenceStore()->list(0, 10);
  if (listing.entries.empty()) {
    EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Evidence not saved: "))
        << toUtf8(frame->components().status_->statusText());
    return;
  }
  const std::string zip = toUtf8(
      test::peerOf<IReportedEvidence>(*frame).evidenceStore()->packagePath(listing.entries.front().id));
  const auto manifest =
      parseEvidenceManifest(utf8ToUtf16(test::commandOutput("unzip -p '" + zip + "' manifest.json")));
  ASSERT_TRUE(manifest) << toUtf8(manifest.problem());
  EXPECT_FALSE(manifest->completeness.complete) << "the search did not read the whole log";
}

}  // namespace
}  // namespace qv::app
