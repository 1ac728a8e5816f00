#pragma once
// The window's exports of list views: the user picks a format, a file and all or the selected rows; the
// view's table is then written in the background as a job of the job list, into a file that appears
// under its name only once complete. At most one export runs at a time; a 100 ms timer follows it and
// ends its job.

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/tableexport/ExportChoice.h"
#include "app/views/recordpane/LineViewHost.h"
#include "core/export/FileExportSink.h"
#include "evidence/filehash/FileHashExport.h"
#include "jobs/export/RowTable.h"
#include "jobs/export/RowTableWriter.h"
#include "jobs/jobexport/JobsExport.h"
#include "jobs/joblist/JobSpec.h"
#include "search/matchers/SearchQuery.h"
#include "workspace/recordexport/RecordExport.h"

class QTimer;
class QWidget;

namespace qv {
class DocumentSession;
class JobList;
class TaskExecutor;
}  // namespace qv

namespace qv::app {

// Which jobs the Jobs view exports.
enum class JobExportScope : std::uint8_t { all = 0, filtered = 1, selected = 2 };
std::u16string_view jobExportScopeWord(JobExportScope scope);

struct JobExportRequest {
  std::size_t total = 0;
  std::size_t filtered = 0;
  std::size_t selected = 0;
  std::u16string filterText;  // empty when no filter is set
  std::function<std::vector<Job>(JobExportScope)> jobsFor;
  std::function<JobExportContext(JobExportScope)> contextFor;
};

// One part of a document the user may export ("Selection (2 KB)", "Whole file (1 MB)"...).
struct DocumentExportPart {
  std::u16string label;
  std::uint64_t start = 0;
  std::uint64_t end = 0;       // exclusive
  bool linesMatching = false;  // only the lines the find selects
};

struct DocumentExportRequest {
  std::vector<DocumentExportPart> parts;
  std::size_t defaultPart = 0;
  std::optional<SearchQuery> find;  // the current find, when one is set
  RecordExportFormat defaultFormat = RecordExportFormat::originalBytes;
};

// The file types of a document export, in the order of their formats; the record formats only for a
// document that has one.
std::vector<ExportFileType> documentExportTypes(std::u16string_view fileName, bool recordFormat);
// "app.log" proposes "app-export".
std::u16string documentExportName(std::u16string_view fileName);

// A report written by its own writer, as Text or JSON: the name the save dialog proposes, the subject
// of its job ("the AI investigation inv-... (3 events)") and the writer, which answers false when it
// could not write everything and reads the cancel flag as it goes.
struct ReportExportRequest {
  std::u16string defaultName;  // without extension
  std::u16string reportName;   // what the report is about, for the job's texts
  bool asJson = false;         // JSON is proposed (and, in Forensic Mode, written)
  std::function<bool(ExportSink& sink, bool json, const std::atomic<bool>& cancel)> write;
};

// SHA-256 results to export, with what the SHA-256 writer puts into the file's header.
struct HashExportRequest {
  std::vector<FileHashResult> results;
  HashExportContext context;
};

// "Varnek-Jobs-2026-11-11-030500" in local time (UTC when the context has no conversion).
std::u16string jobsExportFileName(std::int64_t now, const JobExportContext& context);

class ExportService final : public IExportService {
 public:
  static constexpr int kPollMs = 100;

  // One export, shared by the window thread and the task that writes it.
  struct Running {
    enum class State : std::uint8_t { running = 0, completed = 1, cancelled = 2, failed = 3 };

    std::unique_ptr<FileExportSink> sink;
    std::optional<RowTable> rows;
    // A jobs export in place of rows: the jobs, their context and whether JSON (else CSV).
    std::optional<std::vector<Job>> jobs;
    JobExportContext jobContext;
    // A report export in place of rows and jobs.
    std::function<bool(ExportSink&, bool, const std::atomic<bool>&)> report;
    bool reportAsJson = false;
    bool jobsAsJson = false;
    // A document export in place of rows; declared after the sink it writes into.
    std::unique_ptr<RecordExport> records;
    RowTableFormat rowFormat = RowTableFormat::Tsv;
    ExportEncoding encoding = ExportEncoding::Utf8;
    std::uint64_t job = 0;
    std::u16string target;
    std::u16string doneText;
    std::atomic<bool> cancel{false};

    std::mutex mutex;  // guards what follows
    State state = State::running;
    std::u16string message;
    double progress = 0;            // of a document export
    bool waitingForReader = false;  // a document export waits for an archive reader to free

    // On the worker: commits or aborts the sink and stores the end.
    void finish(State ended, std::u16string text);
  };

  ExportService();
  ~ExportService() override;
  ExportService(const ExportService&) = delete;
  ExportService& operator=(const ExportService&) = delete;

  // The window, its job list, its callbacks and the executor of background work; before any export.
  void attach(QWidget* owner, std::function<ExportEncoding()> encoding, JobList* jobs,
              std::function<void()> onJobsChanged,
              std::function<void(const std::u16string& text, bool error)> setStatus, TaskExecutor* executor);

  void exportTable(TableExportRequest request) override;
  // The Jobs view's export: all, filtered or selected jobs as CSV or JSON.
  void exportJobs(JobExportRequest request);
  // A part of an open document as its bytes, its text or one row per record.
  void exportDocument(DocumentSession& session, const DocumentExportRequest& request);
  // The setting export.lineEndings at the time of an export.
  std::function<ExportLineEndings()> lineEndings;
  void exportReport(ReportExportRequest request);
  // SHA-256 results as a sha256sum list, text, CSV or JSON; the dialog over `owner` (the window when null).
  void exportFileHashes(QWidget* owner, HashExportRequest request);
  // Follows the running export: ends its job once its task has ended.
  void poll();

  bool running() const { return current_ != nullptr; }
  const std::u16string& lastFolder() const { return lastFolder_; }
  // Answers the file dialog in place of the window; tests set it.
  std::function<std::optional<ExportChoice>(const ExportFileQuestion&)> askFile;

 private:
  void launch(const std::shared_ptr<Running>& running, JobSpec job);
  // A memory-only Forensic Mode session saves nothing: true when the export was refused for it.
  bool memoryOnlyRefusal();
  // The file the user picks for an export, remembered as the next export's folder; none when cancelled.
  std::optional<ExportChoice> askTarget(QWidget* owner, const ExportFileQuestion& question);
  // The file an export writes into, appearing only at its commit; null, with the failure shown, when it
  // cannot be made.
  std::unique_ptr<FileExportSink> createSink(const std::u16string& path);
  static bool step(Running& running);

  QWidget* owner_ = nullptr;
  std::function<ExportEncoding()> encoding_;
  JobList* jobs_ = nullptr;
  std::function<void()> onJobsChanged_;
  std::function<void(const std::u16string&, bool)> setStatus_;
  TaskExecutor* executor_ = nullptr;
  std::shared_ptr<Running> current_;
  std::u16string lastFolder_;
  std::unique_ptr<QObject> timerOwner_;
  QTimer* timer_ = nullptr;
};

}  // namespace qv::app
