#include "app/tableexport/ExportService.h"

#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/DisplayText.h"
#include "core/text/NumberText.h"
#include "core/time/TimeValue.h"
#include "jobs/joblist/JobList.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kMemoryOnlyRefusal =
    u"Not exported: Forensic Mode (memory only) saves nothing on this computer.";
constexpr std::u16string_view kAlreadyRunning = u"An export is already running - see Jobs.";

std::u16string documentsFolder() {
  return ui::fromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

}  // namespace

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
  timerOwner_ = std::make_unique<QObject>();
  timer_ = new QTimer(timerOwner_.get());
  timer_->setInterval(kPollMs);
  QObject::connect(timer_, &QTimer::timeout, timerOwner_.get(), [this] { poll(); });
}

void ExportService::exportTable(TableExportRequest request) {
  const auto status = [this](const std::u16string& text, bool error) {
    if (setStatus_) setStatus_(text, error);
  };
  if (forensicSession().active && forensicSession().mode == PersistenceMode::MemoryOnly) {
    status(std::u16string(kMemoryOnlyRefusal), true);
    return;
  }
  if (!request.makeTable || request.rowCount == 0) {
    status(qv::format(u"Nothing to export - there are no {}.", request.name), false);
    return;
  }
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
  question.choices.push_back(qv::format(u"All {} ({})", request.name, formatThousands(request.rowCount)));
  if (request.selectedCount > 0 && request.selectedCount < request.rowCount)
    question.choices.push_back(
        qv::format(u"Selected {} ({})", request.name, formatThousands(request.selectedCount)));
  // A partial selection proposes the selected rows.
  question.choiceIndex = question.choices.size() - 1;
  const std::optional<ExportChoice> chosen = askFile ? askFile(question) : askExportFile(owner_, question);
  if (!chosen || chosen->path.empty()) return;
  lastFolder_ = parentPath(chosen->path);

  Result<std::unique_ptr<FileExportSink>> sink = FileExportSink::create(chosen->path);
  if (!sink) {
    status(u"Export failed: " + errorText(sink.error()), true);
    return;
  }
  const bool selectedOnly = chosen->choiceIndex == 1 && question.choices.size() == 2;
  auto running = std::make_shared<Running>();
  running->sink = std::move(*sink);
  running->rows = request.makeTable(selectedOnly);
  running->rowFormat = static_cast<RowTableFormat>(std::min<std::size_t>(chosen->typeIndex, 2));
  running->encoding = encoding_ ? encoding_() : ExportEncoding::Utf8;
  running->target = chosen->path;
  const std::u16string rowCount = formatThousands(running->rows->rows.size());
  running->doneText = qv::format(u"Exported {} {} to {}", rowCount, request.name, chosen->path);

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

void ExportService::launch(const std::shared_ptr<Running>& running, JobSpec job) {
  job.type = JobType::Export;
  job.origin.kind = JobRequester::User;
  job.origin.via = u"ui";
  job.result = {JobRefKind::File, running->target, std::u16string(fileNameOfPath(running->target))};
  job.cancel = [weak = std::weak_ptr<Running>(running)] {
    if (const std::shared_ptr<Running> export_ = weak.lock()) export_->cancel.store(true);
  };
  running->job = jobs_->add(std::move(job), preciseNow());
  current_ = running;
  if (onJobsChanged_) onJobsChanged_();
  executor_->post([running] { return step(*running); }, "export");
  timer_->start();
}

bool ExportService::step(Running& running) {
  // The writer looks at the flag once per 256 rows; an export cancelled before it began writes nothing.
  if (running.cancel.load()) {
    running.finish(Running::State::cancelled, {});
    return false;
  }
  if (!running.rows) {
    running.finish(Running::State::failed, u"nothing to write");
    return false;
  }
  const Status written =
      writeRowTable(*running.rows, running.rowFormat, running.encoding, *running.sink, &running.cancel);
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
  if (!current_ || jobs_ == nullptr) {
    if (timer_ != nullptr) timer_->stop();
    return;
  }
  Running::State state = Running::State::running;
  std::u16string message;
  {
    std::lock_guard lock(current_->mutex);
    state = current_->state;
    message = current_->message;
  }
  const auto status = [this](const std::u16string& text, bool error) {
    if (setStatus_) setStatus_(text, error);
  };
  switch (state) {
    case Running::State::running:
      break;
    case Running::State::completed:
      timer_->stop();
      jobs_->finish(current_->job, JobStatus::Completed, u"Written", preciseNow());
      status(current_->doneText, false);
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
  if (onJobsChanged_) onJobsChanged_();
}

}  // namespace qv::app
