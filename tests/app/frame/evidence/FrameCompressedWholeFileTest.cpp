// A compressed log or an archive entry open in a tab of the real main window, kept whole as evidence
// from the tab's menu and fingerprinted from the File menu: the package holds the decompressed text the
// tab shows, to the entry's end (or says where and why it stopped), and the fingerprint is that of the
// archive file on disk.

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/evidence/IAiEvidence.h"
#include "app/filehash/IFileHashes.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ArchiveTab.h"
#include "app/frame/support/EvidenceOutcome.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/frame/support/TabMenuChoice.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "evidence/filehash/FileHashService.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/store/EvidenceStore.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/CommandOutput.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameCompressedWholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  }

  DocumentSession* openTab(const std::u16string& key) { return test::openArchiveTab(*frame, key); }

  // The active tab's menu, Save Whole File as Evidence, and the dialog's Save Evidence; the package once
  // its capture ended (none when it failed: the status says why).
  std::optional<EvidenceEntry> saveWholeFile(std::size_t tab) {
    test::ModalAnswers answers({[](QWidget& dialog) {
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Save Evidence")) QTest::mouseClick(button, Qt::LeftButton);
    }});
    test::chooseInTabMenu(*frame, tab, QStringLiteral("Save Whole File as E&vidence..."));
    test::waitForEvidenceOutcome(*frame);
    EvidenceStore& store = *test::peerOf<IReportedEvidence>(*frame).evidenceStore();
    for (const EvidenceEntry& entry : store.list(0, 100).entries)
      if (seen.insert(entry.id).second) return entry;
    return std::nullopt;
  }

  std::string packagePath(const EvidenceEntry& entry) {
    return toUtf8(test::peerOf<IReportedEvidence>(*frame).evidenceStore()->packagePath(entry.id));
  }

  // The whole-file member's bytes, NUL bytes included.
  std::string memberOf(const EvidenceEntry& entry, const std::string& name) {
    const std::string out = folder.path("member.out");
    test::commandOutput("unzip -p '" + packagePath(entry) + "' 'sources/source-001/" + name + "' > '" + out +
                        "'");
    return test::readFile(out);
  }

  EvidenceManifest manifestOf(const EvidenceEntry& entry) {
    auto manifest = parseEvidenceManifest(
        utf8ToUtf16(test::commandOutput("unzip -p '" + packagePath(entry) + "' manifest.json")));
    EXPECT_TRUE(manifest) << toUtf8(manifest.problem());
    return manifest ? *manifest : EvidenceManifest{};
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::set<std::u16string> seen;
};

// The package keeps what the tab reads, decompressed and redacted, to the entry's end, even while the tab
// is still decoding toward it; never the archive file's bytes. A member with a name that climbs out of
// its folder still lands in the package's source folder.
TEST_F(FrameCompressedWholeFileTest, AWholeCompressedLogIsKeptDecompressedToItsEnd) {
  const std::string body = test::numberedLines(12u << 20);
  const std::string log = body + "db password=Tr0ub4dor3 connected\n";
  const struct {
    const char* file;
    test::Format format;
    const char* entry;  // empty: a compressed log
    const char* member;
  } cases[] = {
      {"big.log.gz", test::Format::Raw, "", "big.log"},
      {"logs.zip", test::Format::Zip, "../up/app.log", "app.log"},
      {"logs.tar.gz", test::Format::Tar, "var/log/app.log", "app.log"},
  };
  std::size_t tab = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.path(c.file);
    std::u16string key = utf8ToUtf16(path);
    if (c.format == test::Format::Raw) {
      test::writeCompressed(path, test::Filter::Gzip, log);
    } else {
      test::writeArchive(path, c.format,
                         c.format == test::Format::Tar ? test::Filter::Gzip : test::Filter::None,
                         {{"before.log", "another log's line\n"}, {c.entry, log}});
      key += u"::" + utf8ToUtf16(c.entry);
    }
    ASSERT_NE(openTab(key), nullptr);
    const std::optional<EvidenceEntry> entry = saveWholeFile(tab++);
    ASSERT_TRUE(entry) << toUtf8(frame->components().status_->statusText());
    EXPECT_EQ(test::peerOf<IReportedEvidence>(*frame).evidenceStore()->verify(entry->id)->verdict,
              EvidenceVerdict::valid);
    const std::string kept = memberOf(*entry, c.member);
    EXPECT_TRUE(kept.starts_with(body)) << kept.substr(0, 80);
    EXPECT_TRUE(kept.ends_with(" connected\n"))
        << kept.substr(kept.size() - std::min<std::size_t>(kept.size(), 80));
    EXPECT_EQ(kept.find("Tr0ub4dor3"), std::string::npos);
    const EvidenceManifest manifest = manifestOf(*entry);
    ASSERT_EQ(manifest.sources.size(), 1u);
    const ManifestSource& source = manifest.sources.front();
    EXPECT_EQ(source.state, u"complete");
    EXPECT_EQ(source.lengthAtCapture, log.size());
    EXPECT_EQ(source.entry, utf8ToUtf16(c.entry));
    ASSERT_EQ(source.ranges.size(), 1u);
    EXPECT_EQ(source.ranges.front().sourceEnd, log.size());
    EXPECT_TRUE(manifest.completeness.complete);
  }
}

// A log cut short, or a bomb a safety limit stopped, is kept up to the stop, as its tab shows it, and the
// package says it is not whole and why: partial, never complete, and never a failure for what was read.
TEST_F(FrameCompressedWholeFileTest, ACutCompressedLogIsKeptToTheCutAndSaidToBePartial) {
  const std::string text = test::numberedLines(4u << 20);
  // Zeros compress beyond the expansion ratio: a bomb to the limit.
  const std::string bomb = "2026-01-02 10:00:00 INFO the bomb starts\n" + std::string(4u << 20, '\0');
  const struct {
    const char* name;
    const char* member;
    const std::string& content;
    ArchiveFailure stop;
    const char16_t* note;
  } cases[] = {
      {"cut.log.gz", "cut.log", text, ArchiveFailure::Damaged,
       u"not read to its end: the archive is damaged or truncated"},
      {"bomb.log.gz", "bomb.log", bomb, ArchiveFailure::SafetyLimit,
       u"not read to its end: a safety limit stopped reading it (entries, size, expansion ratio or decoder "
       u"memory)"},
  };
  std::size_t tab = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.path(c.name);
    if (c.stop == ArchiveFailure::Damaged)
      test::writeCutGzip(path, c.content);
    else
      test::writeCompressed(path, test::Filter::Gzip, c.content);
    DocumentSession* session = openTab(utf8ToUtf16(path));
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(test::waitForQtCondition([&] { return session->decodedWhole(); }));
    ASSERT_EQ(session->readStopped(), c.stop);
    const std::uint64_t shown = session->size();

    const std::optional<EvidenceEntry> entry = saveWholeFile(tab++);
    ASSERT_TRUE(entry) << toUtf8(frame->components().status_->statusText());
    EXPECT_TRUE(frame->components().status_->statusText().ends_with(u" (with limitations - see Output)"))
        << toUtf8(frame->components().status_->statusText());
    EXPECT_EQ(test::peerOf<IReportedEvidence>(*frame).evidenceStore()->verify(entry->id)->verdict,
              EvidenceVerdict::valid);
    const std::string kept = memberOf(*entry, c.member);
    EXPECT_EQ(kept.size(), shown);
    EXPECT_TRUE(kept == c.content.substr(0, shown));
    const EvidenceManifest manifest = manifestOf(*entry);
    ASSERT_EQ(manifest.sources.size(), 1u);
    EXPECT_EQ(manifest.sources.front().state, u"partial");
    EXPECT_EQ(manifest.sources.front().lengthAtCapture, shown);
    ASSERT_FALSE(manifest.sources.front().notes.empty());
    EXPECT_EQ(manifest.sources.front().notes.back(), c.note);
    EXPECT_FALSE(manifest.completeness.complete);
  }
}

// Calculate SHA-256 of This File on an entry's tab or a compressed log's: the fingerprint of the archive
// file that holds it, as sha256sum gives it.
TEST_F(FrameCompressedWholeFileTest, TheFingerprintOfACompressedTabIsThatOfItsFileOnDisk) {
  const std::string zip = folder.path("logs.zip");
  test::writeArchive(zip, test::Format::Zip, test::Filter::None, {{"api/app.log", "one\ntwo\n"}});
  const std::string gz = folder.path("app.log.gz");
  test::writeCompressed(gz, test::Filter::Gzip, "one\ntwo\n");
  const struct {
    std::string archive;
    std::u16string key;
  } cases[] = {{zip, utf8ToUtf16(zip) + u"::api/app.log"}, {gz, utf8ToUtf16(gz)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_NE(openTab(c.key), nullptr);
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* list = dialog.findChild<QTreeWidget*>();
      ASSERT_NE(list, nullptr);
      EXPECT_TRUE(test::waitForQtCondition(
          [&] { return list->topLevelItemCount() > 0 && !list->topLevelItem(0)->text(1).isEmpty(); }));
      QTest::keyClick(&dialog, Qt::Key_Escape);
    }});
    QAction* item = test::openedMenuItem(*frame->menuBar(), cmd::kCalculateSha256);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(answers.unanswered(), 0u);
    const auto batches = test::peerOf<IFileHashes>(*frame).fileHashService()->batches();
    ASSERT_FALSE(batches.empty());
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const auto batch = test::peerOf<IFileHashes>(*frame).fileHashService()->snapshot(batches.front().id);
      return batch && !batch->results.empty() && batch->results.front().status != FileHashStatus::pending &&
             batch->results.front().status != FileHashStatus::hashing;
    }));
    const FileHashResult result =
        test::peerOf<IFileHashes>(*frame).fileHashService()->snapshot(batches.front().id)->results.front();
    EXPECT_EQ(result.path, utf8ToUtf16(c.archive));
    EXPECT_EQ(result.status, FileHashStatus::completed) << toUtf8(result.errorMessage);
    EXPECT_EQ(toUtf8(result.sha256Hex()), test::commandOutput("sha256sum '" + c.archive + "'").substr(0, 64));
  }
}

}  // namespace
}  // namespace qv::app
