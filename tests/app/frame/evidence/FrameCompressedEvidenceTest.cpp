// A folder search over compressed and archived logs in the real main window, as the user meets it: its
// hits carry their line numbers (shown, exported, copied with the path), and Save as Evidence keeps every
// hit it reports, far beyond the head of each decoded stream, or names the ones it could not keep.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/evidence/IAiEvidence.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/EvidenceOutcome.h"
#include "app/frame/support/FolderSearchKeys.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/SaveAsEvidenceClick.h"
#include "app/frame/support/ShownFrame.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultsTable.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/store/EvidenceStore.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/CommandOutput.h"
#include "support/files/TempFolder.h"
#include "support/window/HeaderButton.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/menus/PopupMenu.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::size_t kDecodedBytes = 320 * 1024;  // well beyond the 128 KiB head a stream is probed on
constexpr std::size_t kHitEvery = 40;              // lines

// Numbered lines whose every kHitEvery-th holds the needle; each line says its own number, so a row's
// line number can be checked against its text.
std::string numberedLog(const std::string& tag, const char* end = "\n", std::size_t every = kHitEvery) {
  std::string text;
  for (std::size_t line = 1; text.size() < kDecodedBytes; ++line) {
    text += "2026-12-14 11:40:" + std::to_string(10 + line % 50) + " INFO " + tag + " line " +
            std::to_string(line) + (line % every == 0 ? " NEEDLE" : "") + " of the log" + end;
  }
  return text;
}

std::size_t hitsIn(const std::string& text) {
  std::size_t hits = 0;
  for (std::size_t at = text.find("NEEDLE"); at != std::string::npos; at = text.find("NEEDLE", at + 1))
    ++hits;
  return hits;
}

// The line number a row's excerpt names ("... tag line 120 NEEDLE ...").
std::int64_t lineNamedIn(const std::u16string& preview) {
  const std::string text = toUtf8(preview);
  const std::size_t at = text.find(" line ");
  return at == std::string::npos ? -1 : std::stoll(text.substr(at + 6));
}

class FrameCompressedEvidenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    logs = folder.path("logs");
    std::filesystem::create_directories(logs);
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  }

  // Every kind of compressed or archived log the folder search reads where it lies; the decoded size of
  // each by the name the search gives it.
  void writeCompressedLogs() {
    const auto add = [&](const std::string& name, const std::string& text) {
      decoded[utf8ToUtf16(name)] = text.size();
      hits += hitsIn(text);
    };
    const std::string gz = numberedLog("gz"), xz = numberedLog("xz"), zst = numberedLog("zst"),
                      bz2 = numberedLog("bz2"), zip = numberedLog("zip", "\r\n"), tgz = numberedLog("tgz");
    test::writeCompressed(logs + "/gz.log.gz", test::Filter::Gzip, gz);
    test::writeCompressed(logs + "/xz.log.xz", test::Filter::Xz, xz);
    test::writeCompressed(logs + "/zst.log.zst", test::Filter::Zstd, zst);
    test::writeCompressed(logs + "/bz2.log.bz2", test::Filter::Bzip2, bz2);
    test::writeArchive(logs + "/bundle.zip", test::Format::Zip, test::Filter::None, {{"zip.log", zip}});
    test::writeArchive(logs + "/bundle.tar.gz", test::Format::Tar, test::Filter::Gzip, {{"tgz.log", tgz}});
    add("gz.log.gz", gz);
    add("xz.log.xz", xz);
    add("zst.log.zst", zst);
    add("bz2.log.bz2", bz2);
    add("bundle.zip :: zip.log", zip);
    add("bundle.tar.gz :: tgz.log", tgz);
  }

  SearchService& searches() { return frame->workspace()->searchService(); }
  CSearchResultsView* results() { return test::toolViewOf<app::CSearchResultsView>(*frame); }
  EvidenceStore& store() { return *test::peerOf<IReportedEvidence>(*frame).evidenceStore(); }

  // The folder search typed as the user types it; then waits until every row is listed.
  std::uint64_t searchFolder(const char* query) {
    const std::uint64_t session = test::typeFolderSearch(*frame, query, logs);
    EXPECT_NE(session, 0u);
    EXPECT_TRUE(test::waitForQtCondition(
        [&] {
          const auto summary = searches().summaryText(session);
          return summary && summary->state != SessionState::running && results()->shownSession() == session &&
                 results()->loadedCount() == summary->stored && !results()->loading();
        },
        std::chrono::seconds(120)))
        << toUtf8(frame->components().status_->statusText());
    return session;
  }

  // Save as Evidence from Search Results' header; the package once saved (none when the capture failed:
  // the status says why).
  std::optional<EvidenceEntry> saveAsEvidence() {
    test::saveShownSearchAsEvidence(*frame);
    test::waitForEvidenceOutcome(*frame);
    const auto listing = store().list(0, 10);
    if (listing.entries.empty()) return std::nullopt;
    return listing.entries.front();
  }

  EvidenceManifest manifestOf(const EvidenceEntry& entry) {
    const std::string zip = toUtf8(store().packagePath(entry.id));
    auto manifest =
        parseEvidenceManifest(utf8ToUtf16(test::commandOutput("unzip -p '" + zip + "' manifest.json")));
    EXPECT_TRUE(manifest) << toUtf8(manifest.problem());
    return manifest ? *manifest : EvidenceManifest{};
  }

  // Right click on a row, answering the menu with `command` when it is enabled; whether it was.
  bool menuCommand(int row, int command) {
    ResultsTable* table = results()->table();
    const QPoint at = table->visualRect(results()->model().index(row, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    bool enabled = false;
    results()->menuRunner = [command, &enabled](QMenu& menu, QPoint) {
      for (const QAction* item : menu.actions())
        if (ui::menuCommandOf(item) == command) enabled = item->isEnabled();
      return enabled ? command : 0;
    };
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &request);
    return enabled;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::string logs;
  std::map<std::u16string, std::uint64_t> decoded;
  std::size_t hits = 0;
};

// Every hit of every compressed stream and archive member is kept, not only those in the first 128 KiB of
// the decoded text, and each source is recorded with the decoded length the search read.
TEST_F(FrameCompressedEvidenceTest, EvidenceKeepsEveryHitOfCompressedLogsBeyondTheirHead) {
  writeCompressedLogs();
  searchFolder("NEEDLE");
  ASSERT_EQ(results()->loadedCount(), hits);

  const std::optional<EvidenceEntry> entry = saveAsEvidence();
  ASSERT_TRUE(entry) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(frame->components().status_->statusText().rfind(
                format(u"Evidence saved: {} - {} hits, ", entry->id, hits), 0),
            0u)
      << toUtf8(frame->components().status_->statusText());
  const EvidenceManifest m = manifestOf(*entry);
  ASSERT_EQ(m.hits.size(), hits);
  for (const ManifestHit& hit : m.hits) EXPECT_TRUE(hit.captured) << "hit " << hit.resultIndex;
  EXPECT_TRUE(m.completeness.complete)
      << (m.completeness.reasons.empty() ? std::string() : toUtf8(m.completeness.reasons.front()));
  ASSERT_EQ(m.sources.size(), decoded.size());
  for (const ManifestSource& source : m.sources) {
    ASSERT_EQ(decoded.count(source.name), 1u) << toUtf8(source.name);
    EXPECT_EQ(source.lengthAtCapture, decoded[source.name]) << toUtf8(source.name);
    EXPECT_EQ(source.state, u"complete") << toUtf8(source.name);
  }
}

// A compressed log rewritten shorter in place after the search loses hundreds of hits: the package of the
// search is still saved with the other log and reads back, the lost hits' reason is kept (the first ones
// by number, the others counted), and the status counts only the hits the package holds. Every hit past
// the cut is lost; a hit before it keeps its record where the reader got it before meeting the cut,
// which depends on how far a read reaches, so only the bounds are fixed. No hit leaves the package.
TEST_F(FrameCompressedEvidenceTest, ALogThatLostHundredsOfHitsStillSavesAPackageThatReadsBack) {
  const std::string intact = numberedLog("ok");
  test::writeCompressed(logs + "/ok.log.gz", test::Filter::Gzip, intact);
  const std::string text = numberedLog("gz", "\n", 10);
  const std::size_t lost = hitsIn(text);
  ASSERT_GT(lost, 250u);
  const std::string path = logs + "/gz.log.gz";
  test::writeCompressed(path, test::Filter::Gzip, text);
  searchFolder("NEEDLE");
  const std::size_t kept = hitsIn(intact);
  ASSERT_EQ(results()->loadedCount(), kept + lost);

  // The same file (the same inode), now holding its first 400 lines only.
  const std::string head = text.substr(0, text.find(" line 401 "));
  const std::size_t cut = head.rfind('\n') + 1;
  const std::size_t pastTheCut = hitsIn(text.substr(cut));
  ASSERT_GT(pastTheCut, 250u);
  const std::string shorter = folder.path("shorter.gz");
  test::writeCompressed(shorter, test::Filter::Gzip, head.substr(0, cut));
  const std::string bytes = test::readFile(shorter);
  {
    std::ofstream rewrite(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    rewrite << bytes;
  }

  const std::optional<EvidenceEntry> entry = saveAsEvidence();
  ASSERT_TRUE(entry) << toUtf8(frame->components().status_->statusText());
  const EvidenceManifest m = manifestOf(*entry);
  ASSERT_EQ(m.hits.size(), kept + lost);
  std::size_t notCaptured = 0;
  for (const ManifestHit& hit : m.hits) notCaptured += hit.captured ? 0 : 1;
  EXPECT_GE(notCaptured, pastTheCut);
  EXPECT_LE(notCaptured, lost);
  EXPECT_EQ(frame->components().status_->statusText().rfind(
                format(u"Evidence saved: {} - {} hits ({} not kept), ", entry->id, kept + lost - notCaptured,
                       notCaptured),
                0),
            0u)
      << toUtf8(frame->components().status_->statusText());
  ASSERT_EQ(m.sources.size(), 2u);
  const ManifestSource& damaged = m.sources[0].name == u"gz.log.gz" ? m.sources[0] : m.sources[1];
  EXPECT_LE(damaged.notes.size(), 200u);
  std::size_t named = 0;
  std::u16string counted;
  for (const std::u16string& note : damaged.notes) {
    if (note.starts_with(u"the record of hit ")) ++named;
    if (note.find(u" more hits: their records could not be read") != std::u16string::npos) counted = note;
  }
  EXPECT_GT(named, 0u);
  EXPECT_EQ(counted.rfind(format(u"{} more hits: ", notCaptured - named), 0), 0u) << toUtf8(counted);
  EXPECT_FALSE(m.completeness.complete);
}

// The Line column, the export and Copy Path and Line of a folder search, over a plain log and a zip member
// with CR LF line ends.
TEST_F(FrameCompressedEvidenceTest, FolderSearchHitsShowExportAndCopyTheirLineNumbers) {
  test::writeFile(logs + "/plain.log", numberedLog("plain"));
  test::writeArchive(logs + "/bundle.zip", test::Format::Zip, test::Filter::None,
                     {{"zip.log", numberedLog("zip", "\r\n")}});
  searchFolder("NEEDLE");
  const ResultsModel& model = results()->model();
  ASSERT_GT(model.rowCount(), 0);
  for (int row = 0; row < model.rowCount(); ++row) {
    const ResultRow& shown = model.rows()[static_cast<std::size_t>(row)];
    EXPECT_EQ(model.data(model.index(row, 1), Qt::DisplayRole).toString().toLongLong(),
              lineNamedIn(shown.preview))
        << toUtf8(shown.preview);
  }

  // Copy Path and Line of the first and of the last row.
  for (const int row : {0, model.rowCount() - 1}) {
    QApplication::clipboard()->clear();
    ASSERT_TRUE(menuCommand(row, CSearchResultsView::kMenuCopyPathLine)) << "row " << row;
    const std::string copied = QApplication::clipboard()->text().toStdString();
    const std::int64_t line = lineNamedIn(model.rows()[static_cast<std::size_t>(row)].preview);
    EXPECT_TRUE(copied.ends_with(":" + std::to_string(line))) << copied;
    EXPECT_EQ(copied.rfind(logs + "/", 0), 0u) << copied;
  }

  // The export's Line column.
  const std::string target = folder.path("out.tsv");
  frame->tableExport().askFile = [&](const ExportFileQuestion&) -> std::optional<ExportChoice> {
    return ExportChoice{utf8ToUtf16(target), 0, 0};
  };
  ASSERT_TRUE(menuCommand(0, CSearchResultsView::kMenuExport));
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  std::istringstream exported(test::readFile(target));
  std::string line;
  std::getline(exported, line);
  std::size_t rows = 0;
  while (std::getline(exported, line)) {
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string number = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    EXPECT_EQ(number, std::to_string(lineNamedIn(utf8ToUtf16(line)))) << line;
    ++rows;
  }
  EXPECT_EQ(rows, static_cast<std::size_t>(model.rowCount()));
}

// Across the roads: over a folder of plain, compressed and archived logs every hit the search reports has
// its line, and the evidence saved from the search holds every hit with that same line.
TEST_F(FrameCompressedEvidenceTest, EveryHitOfAFolderHasItsLineAndIsKeptAsEvidenceWithIt) {
  writeCompressedLogs();
  const std::string plain = numberedLog("plain");
  test::writeFile(logs + "/plain.log", plain);
  decoded[u"plain.log"] = plain.size();
  hits += hitsIn(plain);
  const std::uint64_t session = searchFolder("NEEDLE");
  const ResultsModel& model = results()->model();
  ASSERT_EQ(static_cast<std::size_t>(model.rowCount()), hits);
  std::map<std::uint64_t, std::int64_t> lineOfResult;
  for (const ResultRow& row : model.rows()) {
    EXPECT_EQ(row.lineNumber, lineNamedIn(row.preview)) << toUtf8(row.preview);
    lineOfResult[row.resultIndex] = row.lineNumber;
  }

  const std::optional<EvidenceEntry> entry = saveAsEvidence();
  ASSERT_TRUE(entry) << toUtf8(frame->components().status_->statusText());
  const EvidenceManifest m = manifestOf(*entry);
  EXPECT_EQ(m.search.searchId, session);
  ASSERT_EQ(m.hits.size(), hits);
  for (const ManifestHit& hit : m.hits) {
    EXPECT_TRUE(hit.captured) << "hit " << hit.resultIndex;
    EXPECT_EQ(static_cast<std::int64_t>(hit.line), lineOfResult[hit.resultIndex])
        << "hit " << hit.resultIndex;
  }
  for (const ManifestSource& source : m.sources)
    EXPECT_EQ(source.lengthAtCapture, decoded[source.name]) << toUtf8(source.name);
}

// Copy Line on a hit of the folder search in an archive member no tab holds: the member is read where it
// lies, up to the hit (here one damaged further on), and the line is copied; the archive is not taken
// for a file that has gone.
TEST_F(FrameCompressedEvidenceTest, CopyLineReadsAnArchiveMemberWhereItLies) {
  std::string text;
  for (int copy = 0; copy < 20; ++copy) text += numberedLog("zip");
  const std::string zip = logs + "/damaged.zip";
  test::writeArchive(zip, test::Format::Zip, test::Filter::None, {{"app.log", text}});
  std::string bytes = test::readFile(zip);
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
    bytes[i] = static_cast<char>(~bytes[i]);
  test::writeFile(zip, bytes);
  searchFolder("NEEDLE");
  const ResultsModel& model = results()->model();
  ASSERT_GT(model.rowCount(), 0);
  const int last = model.rowCount() - 1;
  const QString preview = QString::fromStdU16String(model.rows()[static_cast<std::size_t>(last)].preview);
  QApplication::clipboard()->clear();
  ASSERT_TRUE(menuCommand(last, CSearchResultsView::kMenuCopyLine));
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return !QApplication::clipboard()->text().isEmpty() ||
           frame->components().status_->statusText().starts_with(u"Cannot read");
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(QApplication::clipboard()->text(), preview) << toUtf8(frame->components().status_->statusText());
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Copied the line"))
      << toUtf8(frame->components().status_->statusText());
}

}  // namespace
}  // namespace qv::app
