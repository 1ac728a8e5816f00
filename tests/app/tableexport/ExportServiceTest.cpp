// The table export of the window's lists: the dialog's choices, one export at a time, cancelling from
// the job list, and the failures the status line tells.

#include "app/tableexport/ExportService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "jobs/joblist/JobList.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/archive/ArchiveReaderSlot.h"
#include "sources/archive/IdleArchiveStreams.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

struct ExportRig {
  ExportRig() {
    service.attach(
        nullptr, [] { return ExportEncoding::Utf8; }, &jobs, [] {},
        [this](const std::u16string& text, bool error) {
          status = text;
          statusIsError = error;
        },
        &executor);
    service.askFile = [this](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
      asked = question;
      if (target.empty()) return std::nullopt;
      return ExportChoice{utf8ToUtf16(target), 1, choice};
    };
  }

  // A request of `rows` rows, `selected` of them selected.
  TableExportRequest request(std::uint64_t rows, std::uint64_t selected) {
    TableExportRequest made;
    made.name = u"results";
    made.title = u"search-1-results";
    made.rowCount = rows;
    made.selectedCount = selected;
    made.makeTable = [this](bool selectedOnly) {
      tookSelected = selectedOnly;
      return RowTable{{u"Source", u"Match"}, {{u"a.log", u"x, y"}}, {}};
    };
    return made;
  }

  // Keeps the executor's one worker busy until released.
  void blockWorker() {
    executor.post([this] {
      while (!released.load()) std::this_thread::yield();
      return false;
    });
  }

  test::TempFolder folder;
  JobList jobs;
  TaskExecutor executor{1, false};
  ExportService service;
  std::atomic<bool> released{false};
  std::optional<ExportFileQuestion> asked;
  std::string target;
  std::size_t choice = 0;
  bool tookSelected = false;
  std::u16string status;
  bool statusIsError = false;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ExportServiceTest, OffersTheSelectionOnlyWhenPartialAndWritesTheChosenFormatAsAJob) {
  const struct {
    std::uint64_t rows, selected;
    std::vector<std::u16string> choices;
  } cases[] = {
      {1000, 200, {u"All results (1,000)", u"Selected results (200)"}},
      {1000, 1000, {u"All results (1,000)"}},
      {1000, 0, {u"All results (1,000)"}},
  };
  for (const auto& c : cases) {
    ExportRig rig;
    rig.service.exportTable(rig.request(c.rows, c.selected));
    ASSERT_TRUE(rig.asked);
    EXPECT_EQ(rig.asked->choices, c.choices);
    EXPECT_EQ(rig.asked->choiceIndex, c.choices.size() - 1) << "the last choice is proposed";
    EXPECT_EQ(rig.asked->types.size(), 3u);
    EXPECT_EQ(rig.asked->defaultName, u"search-1-results");
  }

  ExportRig rig;
  rig.target = rig.folder.path("out.csv");
  rig.choice = 1;
  rig.service.exportTable(rig.request(3, 1));
  EXPECT_TRUE(rig.tookSelected);
  ASSERT_TRUE(rig.service.running());
  ASSERT_TRUE(test::waitForQtCondition([&] { return !rig.service.running(); }));
  EXPECT_EQ(readAll(rig.target), "Source,Match\r\na.log,\"x, y\"\r\n");
  EXPECT_EQ(toUtf8(rig.status), "Exported 1 results to " + rig.target);
  EXPECT_FALSE(rig.statusIsError);
  ASSERT_EQ(rig.jobs.jobs().size(), 1u);
  EXPECT_EQ(rig.jobs.jobs()[0].status, JobStatus::Completed);
  EXPECT_EQ(toUtf8(rig.service.lastFolder()) + "/out.csv", rig.target) << "the next export opens there";
}

TEST(ExportServiceTest, OneExportAtATimeAndCancellingItLeavesNoFile) {
  ExportRig rig;
  rig.target = rig.folder.path("out.tsv");
  rig.blockWorker();
  rig.service.exportTable(rig.request(1, 0));
  ASSERT_TRUE(rig.service.running());
  rig.asked.reset();
  rig.service.exportTable(rig.request(1, 0));
  EXPECT_FALSE(rig.asked) << "no dialog while one runs";
  EXPECT_EQ(toUtf8(rig.status), "An export is already running - see Jobs.");
  EXPECT_TRUE(rig.statusIsError);

  ASSERT_EQ(rig.jobs.jobs().size(), 1u);
  ASSERT_TRUE(rig.jobs.jobs()[0].cancel);
  rig.jobs.jobs()[0].cancel();
  rig.released = true;
  ASSERT_TRUE(test::waitForQtCondition([&] { return !rig.service.running(); }));
  EXPECT_EQ(toUtf8(rig.status), "Export cancelled.");
  EXPECT_EQ(rig.jobs.jobs()[0].status, JobStatus::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(rig.target));
  EXPECT_TRUE(std::filesystem::is_empty(rig.folder.path(""))) << "no temporary is left";
}

TEST(ExportServiceTest, NothingToExportAndAFileThatCannotBeMadeAreTold) {
  ExportRig rig;
  rig.service.exportTable(rig.request(0, 0));
  EXPECT_EQ(toUtf8(rig.status), "Nothing to export - there are no results.");
  EXPECT_FALSE(rig.statusIsError);
  EXPECT_FALSE(rig.asked);

  rig.target = rig.folder.path("missing/out.tsv");
  rig.service.exportTable(rig.request(1, 0));
  EXPECT_TRUE(rig.status.starts_with(u"Export failed: ")) << toUtf8(rig.status);
  EXPECT_TRUE(rig.statusIsError);
  EXPECT_FALSE(rig.service.running());
  EXPECT_TRUE(rig.jobs.jobs().empty());
}

// The SHA-256 results go out through the same service: four types, the text type writing the sha256sum
// list, as a job whose file appears once complete.
TEST(ExportServiceTest, FileHashesAreExportedAsAJobInTheChosenType) {
  ExportRig rig;
  rig.service.exportFileHashes(nullptr, HashExportRequest{});
  EXPECT_EQ(toUtf8(rig.status), "Nothing to export - there are no SHA-256 results.");
  EXPECT_FALSE(rig.asked);

  FileHashResult result;
  result.path = u"/logs/app.log";
  result.status = FileHashStatus::completed;
  result.digest.fill(0xab);
  rig.target = rig.folder.path("hashes.txt");
  rig.service.exportFileHashes(nullptr, HashExportRequest{{result}, {u"1.0", 0, u"abc"}});
  ASSERT_TRUE(rig.asked);
  EXPECT_EQ(rig.asked->types.size(), 4u);
  EXPECT_EQ(rig.asked->defaultName, u"SHA-256");
  ASSERT_TRUE(test::waitForQtCondition([&] { return !rig.service.running(); }));
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += "ab";
  const std::string written = readAll(rig.target);
  EXPECT_NE(written.find(hex + " */logs/app.log\r\n"), std::string::npos) << written;
  EXPECT_EQ(toUtf8(rig.status), "Exported 1 SHA-256 result to " + rig.target);
  ASSERT_EQ(rig.jobs.jobs().size(), 1u);
  EXPECT_EQ(rig.jobs.jobs()[0].status, JobStatus::Completed);
}

// A report proposed as JSON has the JSON type preselected, and the type chosen decides what is written.
TEST(ExportServiceTest, AReportProposedAsJsonPreselectsItsTypeAndTheChosenTypeIsWritten) {
  ExportRig rig;
  rig.target = rig.folder.path("report.json");
  std::optional<bool> wroteJson;
  ReportExportRequest request;
  request.defaultName = u"Varnek-AI-Investigation-x";
  request.reportName = u"the AI investigation x";
  request.asJson = true;
  request.write = [&](ExportSink& sink, bool json, const std::atomic<bool>&) {
    wroteJson = json;
    return static_cast<bool>(sink.write("{}"));
  };
  rig.service.exportReport(std::move(request));
  ASSERT_TRUE(rig.asked);
  EXPECT_EQ(rig.asked->typeIndex, 1u);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !rig.service.running(); }));
  EXPECT_EQ(wroteJson, true);  // the rig chooses the second type
  EXPECT_EQ(readAll(rig.target), "{}");
  EXPECT_EQ(toUtf8(rig.status), "AI Investigation Report saved: " + rig.target);
  ASSERT_EQ(rig.jobs.jobs().size(), 1u);
  EXPECT_EQ(rig.jobs.jobs()[0].description, u"Export the AI investigation x as JSON");
}

// The tab of a compressed log, indexed whole, with every tab reader place then held by readers that
// stay busy (they never count as idle, so none gives its place up).
struct CompressedTab {
  explicit CompressedTab(test::TempFolder& folder) : content(test::numberedLines(600'000)) {
    path = folder.path("app.log.gz");
    test::writeCompressed(path, test::Filter::Gzip, content);
    member = test::memberOf(path);
    auto source = makeArchiveEntrySource(member);
    EXPECT_TRUE(source->prepare());
    DocumentOptions options;
    options.archiveMember = member;
    auto opened = DocumentSession::openVirtual(1, std::move(source), options, indexer.get(), {});
    EXPECT_TRUE(opened);
    if (opened) session = std::move(*opened);
  }

  // Once the tab is indexed and its own readers have given their places up, every place is taken.
  bool fillReaderPool() {
    if (!session) return false;
    const bool indexed = test::waitForQtCondition([&] {
      session->takeChanges();
      session->refresh(std::nullopt);
      return session->size() == content.size();
    });
    const bool placesFree = test::waitForQtCondition([] {
      IdleArchiveStreams::freeOne(nullptr);
      return ArchiveReaderSlot::inUse(ArchivePool::Tab) == 0;
    });
    if (!indexed || !placesFree) return false;
    ArchiveReadOptions tab;
    tab.pool = ArchivePool::Tab;
    while (ArchiveReaderSlot::inUse(ArchivePool::Tab) < ArchiveReaderSlot::capacity(ArchivePool::Tab)) {
      auto opened = ArchiveStreamSource::open(member.archivePath, tab);
      if (!opened) return false;
      busyReaders.push_back(std::move(*opened));
    }
    return true;
  }

  DocumentExportRequest wholeFile() const {
    DocumentExportRequest request;
    request.parts = {{u"Whole file", 0, content.size(), false}};
    return request;
  }

  std::string content;
  std::string path;
  CompressedMemberRef member;
  std::unique_ptr<TaskExecutor> indexer = makeTaskExecutor(1, false);
  std::unique_ptr<DocumentSession> session;
  std::vector<std::unique_ptr<ArchiveStreamSource>> busyReaders;
};

// An export of the tab's whole entry, started while every tab reader is busy; true once its job says
// it waits for its turn.
bool startWaitingExport(ExportRig& rig, CompressedTab& tab) {
  if (!tab.fillReaderPool()) return false;
  rig.target = rig.folder.path("out.log");
  rig.choice = 0;
  rig.service.exportDocument(*tab.session, tab.wholeFile());
  if (!rig.service.running() || rig.jobs.jobs().size() != 1) return false;
  const std::u16string waiting = u"Waiting for its turn: " + archiveErrorText(ArchiveFailure::ReadersBusy);
  return test::waitForQtCondition(
             [&] { return rig.jobs.jobs()[0].statusText == waiting || !rig.service.running(); }) &&
         rig.service.running();
}

// While every tab reader is busy the export of an entry waits for a place, says so in its job, and then
// writes the whole entry.
TEST(ExportServiceTest, AnEntryExportWaitsForAReaderAndThenWritesTheWholeEntry) {
  ExportRig rig;
  CompressedTab tab(rig.folder);
  ASSERT_TRUE(startWaitingExport(rig, tab)) << toUtf8(rig.status);
  tab.busyReaders.pop_back();
  ASSERT_TRUE(test::waitForQtCondition([&] { return !rig.service.running(); }));
  EXPECT_EQ(toUtf8(rig.status), "Exported to " + rig.target);
  EXPECT_EQ(rig.jobs.jobs()[0].status, JobStatus::Completed);
  const std::string written = readAll(rig.target);
  EXPECT_TRUE(written == tab.content) << written.size() << " bytes, not " << tab.content.size();
}

// Cancelled while it waits, the export ends cancelled and leaves no file, whole or partial.
TEST(ExportServiceTest, AnEntryExportCancelledWhileWaitingLeavesNothing) {
  ExportRig rig;
  CompressedTab tab(rig.folder);
  ASSERT_TRUE(startWaitingExport(rig, tab)) << toUtf8(rig.status);
  ASSERT_TRUE(rig.jobs.jobs()[0].cancel);
  rig.jobs.jobs()[0].cancel();
  ASSERT_TRUE(test::waitForQtCondition([&] { return !rig.service.running(); }));
  EXPECT_EQ(toUtf8(rig.status), "Export cancelled.");
  EXPECT_EQ(rig.jobs.jobs()[0].status, JobStatus::Cancelled);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(rig.folder.path("")))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"app.log.gz"});
}

// An archive replaced while the export waits is a change: once a place frees the export fails as
// before, with the message of a changed source.
TEST(ExportServiceTest, AnEntryReplacedWhileTheExportWaitsIsAChange) {
  ExportRig rig;
  CompressedTab tab(rig.folder);
  ASSERT_TRUE(startWaitingExport(rig, tab)) << toUtf8(rig.status);
  const std::string other = rig.folder.path("other.gz");
  test::writeCompressed(other, test::Filter::Gzip, "another log\n");
  std::filesystem::rename(other, tab.path);
  tab.busyReaders.pop_back();
  ASSERT_TRUE(test::waitForQtCondition([&] { return !rig.service.running(); }));
  EXPECT_EQ(toUtf8(rig.status), "Export failed: The source file changed or became unreadable during export");
  EXPECT_EQ(rig.jobs.jobs()[0].status, JobStatus::Failed);
  EXPECT_FALSE(std::filesystem::exists(rig.target));
}

}  // namespace
}  // namespace qv::app
