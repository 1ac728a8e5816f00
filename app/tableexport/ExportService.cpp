/*
 * Runs the exports of tables, documents, job lists, reports and file hashes as one background job
 * at a time. Each entry point checks whether it may run, gets a target, opens the sink and fills a
 * Running with one kind of content, then hands it to launch(). From there step() writes inside the
 * executor's task and leaves the outcome in Running under its mutex, while poll() reads it on a
 * timer and updates the job list and the status text. current_ marks an export as busy from
 * launch() until poll() has seen its end, and attach() must come before any export, since without
 * a job list and an executor nothing starts.
 */
#include "app/tableexport/ExportService.h"

#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/files/OutputRootFiles.h"
#include "core/forensic/ForensicSession.h"
#include "core/tasks/PausingSlices.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "jobs/joblist/JobList.h"
#include "sources/archive/BusyRead.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kMemoryOnlyRefusal =
    u"Not exported: Forensic Mode (memory only) saves nothing on this computer.";
constexpr std::u16string_view kAlreadyRunning = u"An export is already running - see Jobs.";
constexpr const char* kExportTask = "export";

std::u16string documentsFolder() {
  return ui::fromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

}  // namespace

// Settles the file first and publishes the state last, so a poll() that reads `completed` can rely
// on a committed file. A commit that fails turns the completed export into a failed one and
// replaces the text with the commit's error. All other endings abort the sink.
void ExportService::Running::finish(State ended, std::u16string text) {
  if (sink) {
    if (ended == State::completed) {
      if (const Status committed = sink->commit(); !committed) {
        ended = State::failed;
        text = errorText(committed.error());
      }
    } else {
      sink->abort();
    }
  }
  // Taken only now, so that poll() does not wait on the mutex while the sink commits or aborts.
  std::lock_guard lock(mutex);
  state = ended;
  message = std::move(text);
}

ExportService::ExportService() = default;

ExportService::~ExportService() {
  // The task holds its own reference; asking it to stop keeps a closing window from waiting for it.
  if (current_) current_->cancel.store(true);
}

void ExportService::attach(QWidget* owner, std::function<ExportEncoding()> encoding, JobList* jobs,
                           std::function<void()> onJobsChanged,
                           std::function<void(const std::u16string&, bool)> setStatus,
                           TaskExecutor* executor) {
  owner_ = owner;
  encoding_ = std::move(encoding);
  jobs_ = jobs;
  onJobsChanged_ = std::move(onJobsChanged);
  setStatus_ = std::move(setStatus);
  executor_ = executor;
  // The timer is a child of this object and goes with it. Calling attach() again replaces the
  // owner, which deletes the former timer and its connection.
  timerOwner_ = std::make_unique<QObject>();
  timer_ = new QTimer(timerOwner_.get());
  timer_->setInterval(kPollMs);
  QObject::connect(timer_, &QTimer::timeout, timerOwner_.get(), [this] { poll(); });
}

void ExportService::exportTable(TableExportRequest request) {
  const auto status = [this](const std::u16string& text, bool error) {
    if (setStatus_) setStatus_(text, error);
  };
  if (memoryOnlyRefusal()) return;
  if (!request.makeTable || request.rowCount == 0) {
    status(qv::format(u"Nothing to export - there are no {}.", request.name), false);
    return;
  }
  // Set until poll() has handled the end of the last export, so a new one can be refused for up to
  // one timer interval after the file is finished.
  if (current_) {
    status(std::u16string(kAlreadyRunning), true);
    return;
  }
  if (jobs_ == nullptr || executor_ == nullptr) return;

  ExportFileQuestion question;
  question.defaultName = request.title;
  question.folder = lastFolder_.empty() ? documentsFolder() : lastFolder_;
  question.types = {{u"TSV - tab-separated (*.tsv)", u"*.tsv"},
                    {u"CSV - comma-separated (*.csv)", u"*.csv"},
                    {u"JSON Lines - one object per row (*.jsonl)", u"*.jsonl"}};
  // The view can have found more rows than it stored, and only stored rows can be written. With
  // 5,000 found and 1,000 stored, the choice's label and the final message both name the two
  // numbers.
  const bool capped = request.foundCount > request.rowCount;
  if (capped)
    question.choices.push_back(qv::format(u"All {} ({} stored of {} found - the rest are not stored)",
                                          request.name, formatThousands(request.rowCount),
                                          formatThousands(request.foundCount)));
  else
    question.choices.push_back(qv::format(u"All {} ({})", request.name, formatThousands(request.rowCount)));
  if (request.selectedCount > 0 && request.selectedCount < request.rowCount)
    question.choices.push_back(
        qv::format(u"Selected {} ({})", request.name, formatThousands(request.selectedCount)));
  // A partial selection proposes the selected rows, unless the view says it is no choice of the user's.
  question.choiceIndex = request.proposeSelected ? question.choices.size() - 1 : 0;
  const std::optional<ExportChoice> chosen = askTarget(owner_, question);
  if (!chosen) return;

  std::unique_ptr<FileExportSink> sink = createSink(chosen->path);
  if (!sink) return;
  // Index 1 means the selection only if that choice was offered, hence the check for two choices.
  const bool selectedOnly = chosen->choiceIndex == 1 && question.choices.size() == 2;
  auto running = std::make_shared<Running>();
  running->sink = std::move(sink);
  // The rows are taken here, before the task starts, so the writer works on a table of its own and
  // not on the view.
  running->rows = request.makeTable(selectedOnly);
  // The type index is cast straight to the enum, so the order of question.types above must stay
  // that of RowTableFormat. The limit of 2 keeps an index beyond the three types on the last one.
  running->rowFormat = static_cast<RowTableFormat>(std::min<std::size_t>(chosen->typeIndex, 2));
  running->encoding = encoding_ ? encoding_() : ExportEncoding::Utf8;
  running->target = chosen->path;
  // Counted from the table that was built, so the messages give the rows actually handed to the
  // writer, not the request's number.
  const std::u16string rowCount = formatThousands(running->rows->rows.size());
  running->doneText = qv::format(u"Exported {} {} to {}", rowCount, request.name, chosen->path);
  if (capped && !selectedOnly)
    running->doneText +=
        qv::format(u" ({} found; the rest are not stored)", formatThousands(request.foundCount));

  JobSpec job;
  job.title = u"Export";
  job.generatedDescription =
      qv::format(u"Export {} {} to {}", rowCount, request.name, fileNameOfPath(chosen->path));
  job.scope = {JobScopeKind::None,
               qv::format(u"{} {} ({})", rowCount, request.name, selectedOnly ? u"selected" : u"all"),
               {},
               0};
  launch(running, std::move(job));
}

std::u16string_view jobExportScopeWord(JobExportScope scope) {
  switch (scope) {
    case JobExportScope::filtered:
      return u"filtered";
    case JobExportScope::selected:
      return u"selected";
    default:
      return u"all";
  }
}

std::u16string jobsExportFileName(std::int64_t now, const JobExportContext& context) {
  // The time is shifted to local before formatting, so the UTC formatter prints the local clock.
  // Without a converter, or when it gives nothing, the name carries UTC time.
  const std::optional<std::int64_t> local = context.toLocal ? context.toLocal(now) : std::nullopt;
  // "2026-11-11T03:05:00.000Z" becomes "2026-11-11-030500".
  const std::string iso = formatIsoUtc(local.value_or(now));
  // Positions 11, 14 and 17 of the ISO text hold hour, minute and second. Joining them drops the
  // colons, which Windows does not allow in file names.
  return u"Varnek-Jobs-" +
         utf8ToUtf16(iso.substr(0, 10) + "-" + iso.substr(11, 2) + iso.substr(14, 2) + iso.substr(17, 2));
}

std::vector<ExportFileType> documentExportTypes(std::u16string_view fileName, bool recordFormat) {
  const std::size_t dot = fileName.rfind(u'.');
  // A dot counts only with text on both sides: "app.log" gives "log", while ".profile", "name."
  // and "name" fall back to "txt".
  const std::u16string extension = dot != std::u16string_view::npos && dot > 0 && dot + 1 < fileName.size()
                                       ? std::u16string(fileName.substr(dot + 1))
                                       : std::u16string(u"txt");
  std::vector<ExportFileType> types = {
      {qv::format(u"Original bytes (*.{})", extension), u"*." + extension},
      {u"Text (*.txt)", u"*.txt"},
  };
  // The record types come last, so indexes 0 and 1 mean the same for every document.
  // exportDocument() casts the chosen index to RecordExportFormat, so this order must match that
  // enum.
  if (recordFormat) {
    types.push_back({u"CSV - one row per record (*.csv)", u"*.csv"});
    types.push_back({u"TSV - one row per record (*.tsv)", u"*.tsv"});
    types.push_back({u"JSON Lines - one object per record (*.jsonl)", u"*.jsonl"});
  }
  return types;
}

std::u16string documentExportName(std::u16string_view fileName) {
  const std::size_t dot = fileName.rfind(u'.');
  // A leading dot does not start an extension: "app.log" gives "app-export" and ".profile" gives
  // ".profile-export".
  const std::u16string_view stem =
      dot != std::u16string_view::npos && dot > 0 ? fileName.substr(0, dot) : fileName;
  return std::u16string(stem) + u"-export";
}

void ExportService::exportDocument(DocumentSession& session, const DocumentExportRequest& request) {
  const auto status = [this](const std::u16string& text, bool error) {
    if (setStatus_) setStatus_(text, error);
  };
  if (request.parts.empty() || memoryOnlyRefusal()) return;
  if (current_) {
    status(std::u16string(kAlreadyRunning), true);
    return;
  }
  if (jobs_ == nullptr || executor_ == nullptr) return;

  const std::u16string fileName = session.fileName();
  // A document without a format, or with the plain text format, has no records to split into
  // columns, so it is offered only the first two types.
  const bool recordFormat = session.format() && session.format()->kind != kFormatText;
  ExportFileQuestion question;
  question.types = documentExportTypes(fileName, recordFormat);
  // The requested format can be one this document does not offer: index 2 (CSV) with only two
  // types falls back to 0, the original bytes.
  const auto wanted = static_cast<std::size_t>(request.defaultFormat);
  question.typeIndex = wanted < question.types.size() ? wanted : 0;
  for (const DocumentExportPart& part : request.parts) question.choices.push_back(part.label);
  // The subtraction cannot wrap, because an empty list of parts was turned away at the top.
  question.choiceIndex = std::min(request.defaultPart, request.parts.size() - 1);
  question.defaultName = documentExportName(fileName);
  // The dialog opens beside the document rather than in the last used folder; askTarget() still
  // remembers the folder chosen here for the other exports.
  question.folder = std::u16string(parentPath(session.filePathOnDisk()));
  const std::optional<ExportChoice> chosen = askTarget(owner_, question);
  if (!chosen) return;

  const DocumentExportPart& part = request.parts[std::min(chosen->choiceIndex, request.parts.size() - 1)];
  // The task reads through a source of its own, apart from the session's. It is made before the
  // sink, so a failure here leaves no output file begun.
  Result<std::unique_ptr<FileSource>> duplicate = session.duplicateSource();
  if (!duplicate) {
    status(u"Export failed: " + errorText(duplicate.error()), true);
    return;
  }
  std::unique_ptr<FileExportSink> sink = createSink(chosen->path);
  if (!sink) return;
  RecordExportSource input;
  // A part that runs to the end of a log still being decompressed runs to the log's end.
  if (part.end >= session.size() && !session.decodedWhole()) input.decoding = duplicate->get();
  // Ownership moves but the object stays where it is, so input.decoding remains valid. It had to
  // be read before this line, which empties the duplicate.
  input.source = std::move(*duplicate);
  input.encoding = session.encoding();
  input.maxLineLength = session.scanner().maxLineLength();
  input.format = session.format();
  input.rangeStart = part.start;
  input.rangeEnd = part.end;
  RecordExportOptions options;
  // Limited to 4, the last index documentExportTypes() can offer.
  options.format = static_cast<RecordExportFormat>(std::min<std::size_t>(chosen->typeIndex, 4));
  options.encoding = encoding_ ? encoding_() : ExportEncoding::Utf8;
  options.lineEndings = lineEndings ? lineEndings() : ExportLineEndings::preserve;
  options.documentName = fileName;

  auto running = std::make_shared<Running>();
  running->sink = std::move(sink);
  // The export keeps writing to the sink it is given here, so the sink is stored in the same
  // Running first. The find query is used only for a part made of matching lines, and only if the
  // request carries one.
  running->records =
      part.linesMatching && request.find
          ? std::make_unique<RecordExport>(std::move(input), *request.find, options, *running->sink)
          : std::make_unique<RecordExport>(std::move(input), options, *running->sink);
  // Run before launch(), so an export that cannot start is reported in the status text and never
  // appears as a job.
  if (running->records->prepare() == RecordExport::State::failed) {
    status(u"Export failed: " + running->records->message(), true);
    return;
  }
  running->target = chosen->path;
  running->doneText = qv::format(u"Exported to {}", chosen->path);

  JobSpec job;
  job.title = u"Export";
  job.generatedDescription =
      qv::format(u"Export {} of {} to {}", part.label, fileName, fileNameOfPath(chosen->path));
  job.origin.object = {JobRefKind::Document, session.path(), fileName};
  job.scope = {JobScopeKind::Source, qv::format(u"{} - {}", fileName, part.label), session.path(), 1};
  launch(running, std::move(job));
}

// Returns true when the export must stop, and has then already told the user; callers just return.
// A forensic session that may write below an output root passes this check.
bool ExportService::memoryOnlyRefusal() {
  if (forensicSession().active && forensicSession().mode == PersistenceMode::MemoryOnly) {
    if (setStatus_) setStatus_(std::u16string(kMemoryOnlyRefusal), true);
    return true;
  }
  return false;
}

void ExportService::exportJobs(JobExportRequest request) {
  const auto status = [this](const std::u16string& text, bool error) {
    if (setStatus_) setStatus_(text, error);
  };
  if (memoryOnlyRefusal()) return;
  if (!request.jobsFor || !request.contextFor || request.total == 0) {
    status(u"Nothing to export - there are no jobs.", false);
    return;
  }
  if (current_) {
    status(std::u16string(kAlreadyRunning), true);
    return;
  }
  if (jobs_ == nullptr || executor_ == nullptr) return;

  // Runs parallel to question.choices: each choice added below adds its scope here too, so the
  // chosen index can be turned back into a scope. The two optional entries make a fixed index
  // impossible.
  std::vector<JobExportScope> scopes = {JobExportScope::all};
  ExportFileQuestion question;
  question.choices.push_back(qv::format(u"All jobs ({})", formatThousands(request.total)));
  if (!request.filterText.empty()) {
    scopes.push_back(JobExportScope::filtered);
    question.choices.push_back(
        qv::format(u"Filtered jobs ({}) - {}", formatThousands(request.filtered), request.filterText));
  }
  if (request.selected > 0) {
    scopes.push_back(JobExportScope::selected);
    question.choices.push_back(qv::format(u"Selected jobs ({})", formatThousands(request.selected)));
  }
  // A single selected job is offered but not proposed. With a filter set and one job selected, the
  // choices are all, filtered, selected and the proposal is index 1; with two selected it is index
  // 2.
  const JobExportScope proposed = request.selected >= 2         ? JobExportScope::selected
                                  : !request.filterText.empty() ? JobExportScope::filtered
                                                                : JobExportScope::all;
  // The search always succeeds, because each proposed scope was added under a condition that also
  // holds here.
  question.choiceIndex =
      static_cast<std::size_t>(std::find(scopes.begin(), scopes.end(), proposed) - scopes.begin());
  question.types = {{u"CSV - for Excel and people (*.csv)", u"*.csv"},
                    {u"JSON - the complete provenance, for tools (*.json)", u"*.json"}};
  // The file name is needed before the user has picked a scope, so it uses the proposed scope's
  // context; the written file gets that of the chosen one.
  question.defaultName = jobsExportFileName(preciseNow(), request.contextFor(proposed));
  question.folder = lastFolder_.empty() ? documentsFolder() : lastFolder_;
  const std::optional<ExportChoice> chosen = askTarget(owner_, question);
  if (!chosen) return;

  std::unique_ptr<FileExportSink> sink = createSink(chosen->path);
  if (!sink) return;
  const JobExportScope scope = scopes[std::min(chosen->choiceIndex, scopes.size() - 1)];
  const std::u16string_view word = jobExportScopeWord(scope);
  auto running = std::make_shared<Running>();
  running->sink = std::move(sink);
  // Fetched before launch() adds the job of this very export to the list.
  running->jobs = request.jobsFor(scope);
  running->jobContext = request.contextFor(scope);
  running->jobsAsJson = chosen->typeIndex == 1;
  running->target = chosen->path;
  const std::size_t count = running->jobs->size();
  const std::u16string plural = count == 1 ? u"" : u"s";
  running->doneText =
      qv::format(u"Exported {} job{} ({}) to {}", formatThousands(count), plural, word, chosen->path);

  JobSpec job;
  job.title = u"Export";
  job.generatedDescription = qv::format(u"Export the job history ({} {}) as {}", count, word,
                                        running->jobsAsJson ? u"JSON" : u"CSV");
  job.scope = {JobScopeKind::None,
               qv::format(u"{} job{} ({}{})", count, plural, word,
                          scope == JobExportScope::filtered ? u": " + request.filterText : std::u16string()),
               {},
               0};
  launch(running, std::move(job));
}

// Single way to a target for the exports that ask. askFile, when set, replaces the dialog, and an
// empty path counts as cancelled, so callers can use the path of any result.
std::optional<ExportChoice> ExportService::askTarget(QWidget* owner, const ExportFileQuestion& question) {
  std::optional<ExportChoice> chosen = askFile ? askFile(question) : askExportFile(owner, question);
  if (!chosen || chosen->path.empty()) return std::nullopt;
  // Remembered as soon as a path is chosen, whether or not the export then succeeds.
  lastFolder_ = parentPath(chosen->path);
  return chosen;
}

// Null means the failure has already been reported, so callers return without a message of their
// own.
std::unique_ptr<FileExportSink> ExportService::createSink(const std::u16string& path) {
  Result<std::unique_ptr<FileExportSink>> sink = FileExportSink::create(path);
  if (sink) return std::move(*sink);
  if (setStatus_) setStatus_(u"Export failed: " + errorText(sink.error()), true);
  return nullptr;
}

void ExportService::exportReport(ReportExportRequest request) {
  if (memoryOnlyRefusal() || !request.write) return;
  if (current_) {
    if (setStatus_) setStatus_(std::u16string(kAlreadyRunning), true);
    return;
  }
  if (jobs_ == nullptr || executor_ == nullptr) return;
  std::u16string path;
  bool asJson = request.asJson;
  const ForensicSession& forensic = forensicSession();
  if (forensic.active) {
    // A forensic session asks nothing: the report goes to its own folder below the output root, under a
    // name of its own when the first is taken.
    if (forensic.hasOutputRoot)
      path = uniqueOutputPath(u"Reports", request.defaultName + (asJson ? u".json" : u".txt"));
    // Empty either because the session has no output root or because no path could be made below
    // it; both end here, before a sink is opened.
    if (path.empty()) {
      if (setStatus_)
        setStatus_(u"Export failed: the Reports folder cannot be made below the output root.", true);
      return;
    }
  } else {
    ExportFileQuestion question;
    question.defaultName = request.defaultName;
    question.folder = lastFolder_.empty() ? documentsFolder() : lastFolder_;
    question.types = {{u"Text - the report for people (*.txt)", u"*.txt"},
                      {u"JSON - for tools (*.json)", u"*.json"}};
    question.typeIndex = asJson ? 1 : 0;
    const std::optional<ExportChoice> chosen = askTarget(owner_, question);
    if (!chosen) return;
    path = chosen->path;
    // The type picked in the dialog overrides the format the request asked for. In a forensic
    // session the request's format stands.
    asJson = chosen->typeIndex == 1;
  }

  std::unique_ptr<FileExportSink> sink = createSink(path);
  if (!sink) return;
  auto running = std::make_shared<Running>();
  running->sink = std::move(sink);
  running->report = std::move(request.write);
  running->reportAsJson = asJson;
  running->target = path;
  running->doneText = u"AI Investigation Report saved: " + path;

  JobSpec job;
  job.title = u"Export";
  job.generatedDescription = qv::format(u"Export {} as {}", request.reportName, asJson ? u"JSON" : u"text");
  job.scope = {JobScopeKind::None, request.reportName, {}, 0};
  launch(running, std::move(job));
}

void ExportService::exportFileHashes(QWidget* owner, HashExportRequest request) {
  if (memoryOnlyRefusal()) return;
  if (request.results.empty()) {
    if (setStatus_) setStatus_(u"Nothing to export - there are no SHA-256 results.", false);
    return;
  }
  if (current_) {
    if (setStatus_) setStatus_(std::u16string(kAlreadyRunning), true);
    return;
  }
  if (jobs_ == nullptr || executor_ == nullptr) return;
  ExportFileQuestion question;
  question.defaultName = u"SHA-256";
  question.folder = lastFolder_.empty() ? documentsFolder() : lastFolder_;
  question.types = {{u"SHA-256 list - sha256sum format (*.sha256)", u"*.sha256"},
                    {u"Text (*.txt)", u"*.txt"},
                    {u"CSV - for Excel (*.csv)", u"*.csv"},
                    {u"JSON - for tools (*.json)", u"*.json"}};
  // The caller's window becomes the dialog's parent when given; null falls back to the attached
  // one.
  const std::optional<ExportChoice> chosen = askTarget(owner != nullptr ? owner : owner_, question);
  if (!chosen) return;
  std::unique_ptr<FileExportSink> sink = createSink(chosen->path);
  if (!sink) return;
  // The list and the text type both write the sha256sum list.
  const HashExportFormat format = chosen->typeIndex == 2   ? HashExportFormat::csv
                                  : chosen->typeIndex == 3 ? HashExportFormat::json
                                                           : HashExportFormat::sha256List;
  // Read before the results are moved into the writer below, after which the request's list can no
  // longer be counted.
  const std::size_t count = request.results.size();
  const std::u16string plural = count == 1 ? u"" : u"s";
  auto running = std::make_shared<Running>();
  running->sink = std::move(sink);
  // Uses the report slot of Running, so step() needs no branch for hashes. The unnamed bool is the
  // report's JSON flag, unused because the format is captured. False covers both a cancel and a
  // failed write, which step() tells apart by the cancel flag.
  running->report = [results = std::move(request.results), context = std::move(request.context), format](
                        ExportSink& target, bool, const std::atomic<bool>& cancel) {
    return !cancel.load() && static_cast<bool>(writeHashExport(results, format, context, target));
  };
  running->target = chosen->path;
  running->doneText =
      qv::format(u"Exported {} SHA-256 result{} to {}", formatThousands(count), plural, chosen->path);

  JobSpec job;
  job.title = u"Export";
  job.generatedDescription = qv::format(u"Export {} SHA-256 result{}", count, plural);
  job.scope = {JobScopeKind::None, qv::format(u"{} file{}", count, plural), {}, 0};
  launch(running, std::move(job));
}

// Expects a Running with its sink, target, done text and one kind of content set. Everything the
// task reads is in place before it is posted, and so is the job id, which poll() needs to report
// progress and the end.
void ExportService::launch(const std::shared_ptr<Running>& running, JobSpec job) {
  job.type = JobType::Export;
  job.origin.kind = JobRequester::User;
  job.origin.via = u"ui";
  job.result = {JobRefKind::File, running->target, std::u16string(fileNameOfPath(running->target))};
  // The weak pointer keeps the job list from holding the export and its sink alive. Cancelling a
  // job that is long over then finds nothing and does nothing.
  job.cancel = [weak = std::weak_ptr<Running>(running)] {
    if (const std::shared_ptr<Running> export_ = weak.lock()) export_->cancel.store(true);
  };
  running->job = jobs_->add(std::move(job), preciseNow());
  // Set before the callback below, so a listener that looks at the service already finds it busy.
  current_ = running;
  if (onJobsChanged_) onJobsChanged_();
  // A document export that must wait for its source runs its next slice after the pause.
  postPausingSlices(
      *executor_, kExportTask, [running] { return step(*running); },
      [running] { return running->records ? running->records->retryAfterMs() : std::int64_t{0}; });
  timer_->start();
}

// One slice of the task; true asks for another. Only document exports are sliced, the other kinds
// write everything in a single call. Each path that returns false has gone through finish() first,
// otherwise poll() would see `running` forever and block later exports.
bool ExportService::step(Running& running) {
  // The writer looks at the flag once per 256 rows; an export cancelled before it began writes nothing.
  if (running.cancel.load()) {
    running.finish(Running::State::cancelled, {});
    return false;
  }
  if (running.records) {
    switch (running.records->step(running.cancel)) {
      case RecordExport::State::running: {
        // Progress is shared with poll(), so both values change together under the mutex.
        std::lock_guard lock(running.mutex);
        running.waitingForReader = running.records->waitingForReader();
        // An empty range counts as fully done, which also avoids dividing by zero.
        running.progress = running.records->total() == 0 ? 1.0
                                                         : static_cast<double>(running.records->done()) /
                                                               static_cast<double>(running.records->total());
        return true;
      }
      case RecordExport::State::completed:
        running.finish(Running::State::completed, {});
        break;
      case RecordExport::State::cancelled:
        running.finish(Running::State::cancelled, {});
        break;
      case RecordExport::State::failed:
        running.finish(Running::State::failed, running.records->message());
        break;
    }
    return false;
  }
  Status written = ok();
  if (running.report) {
    // The writer returns only a bool, so the cancel flag decides whether false means a cancelled
    // export or an incomplete file.
    if (!running.report(*running.sink, running.reportAsJson, running.cancel))
      written = running.cancel.load()
                    ? makeError(ErrorKind::Cancelled, "export: cancelled")
                    : makeError(ErrorKind::IoError, "export: the report could not be written whole");
  } else if (running.jobs) {
    written = running.jobsAsJson
                  ? writeJobsJson(*running.jobs, running.jobContext, *running.sink, &running.cancel)
                  : writeJobsCsv(*running.jobs, running.jobContext, *running.sink, &running.cancel);
  } else if (running.rows) {
    written =
        writeRowTable(*running.rows, running.rowFormat, running.encoding, *running.sink, &running.cancel);
  } else {
    running.finish(Running::State::failed, u"nothing to write");
    return false;
  }
  // The flag is not looked at again: a cancel that arrives after the last of the content was
  // written still gives a completed export.
  if (written) {
    running.finish(Running::State::completed, {});
  } else if (written.error().kind == ErrorKind::Cancelled) {
    running.finish(Running::State::cancelled, {});
  } else {
    running.finish(Running::State::failed, errorText(written.error()));
  }
  return false;
}

void ExportService::poll() {
  // Nothing to watch, so the timer stops; launch() starts it again.
  if (!current_ || jobs_ == nullptr) {
    if (timer_ != nullptr) timer_->stop();
    return;
  }
  Running::State state = Running::State::running;
  std::u16string message;
  {
    // State and message are copied together under the lock and used after it is released, so the
    // callbacks below never run with the mutex held.
    std::lock_guard lock(current_->mutex);
    state = current_->state;
    message = current_->message;
  }
  const auto status = [this](const std::u16string& text, bool error) {
    if (setStatus_) setStatus_(text, error);
  };
  switch (state) {
    case Running::State::running:
      // Only document exports measure progress; for the other kinds the job's progress stays
      // untouched until the end.
      if (current_->records) {
        double fraction = 0;
        bool waiting = false;
        {
          std::lock_guard lock(current_->mutex);
          fraction = current_->progress;
          waiting = current_->waitingForReader;
        }
        jobs_->setProgress(current_->job, fraction, waiting ? waitingForReaderText() : std::u16string());
      }
      break;
    case Running::State::completed:
      timer_->stop();
      jobs_->finish(current_->job, JobStatus::Completed, u"Written", preciseNow());
      status(current_->doneText, false);
      // Comes last because the job id and the done text are read from it just above. From here on
      // a new export is accepted.
      current_.reset();
      break;
    case Running::State::cancelled:
      timer_->stop();
      jobs_->finish(current_->job, JobStatus::Cancelled, u"Cancelled", preciseNow());
      status(u"Export cancelled.", false);
      current_.reset();
      break;
    case Running::State::failed:
      timer_->stop();
      jobs_->finish(current_->job, JobStatus::Failed, message, preciseNow());
      status(u"Export failed: " + message, true);
      current_.reset();
      break;
  }
  // Called on every tick with an export, also while it is still running, so that listeners see
  // progress as well as the end.
  if (onJobsChanged_) onJobsChanged_();
}

}  // namespace qv::app
