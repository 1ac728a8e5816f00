// The caret's column (column job), and stopping the session's background jobs.

#include <cstdint>

#include "core/tasks/TaskExecutor.h"
#include "documents/session/DocumentSession.h"

namespace qv {

void DocumentSession::stopBackgroundJobs() {
  // Both jobs are only asked to stop here; nothing waits for them to finish.
  timeLookups_.stop();
  if (columnJob_) columnJob_->requestStop();
}

Result<CaretPosition> DocumentSession::caretPosition(std::uint64_t caret, const RowLayoutCache* shown) {
  auto found =
      qv::caretPosition(*scanner_, rowLayouts_, columnCache_, generation_, caret, options_.tabWidth, shown);
  if (!found) return found.error();
  CaretPosition position = *found;
  if (auto line = lineNumberAt(position.pieceStart)) {
    position.lineNumber = *line;
    position.lineNumberKnown = true;
  }
  // The position is returned at once, even when inexact. The job works from the piece start, and
  // its result reaches columnCache_ through takeColumnJobResult, so a later call can draw on it.
  if (!position.exact) startColumnJob(position.pieceStart);
  return position;
}

void DocumentSession::startColumnJob(std::uint64_t pieceStart) {
  if (!executor_ || !source_) return;
  // Repeated calls for a caret in the same piece keep the one job, finished or not. A new
  // generation or another piece replaces it.
  if (columnJob_ && columnJob_->generation() == generation_ && columnJob_->target() == pieceStart) return;
  if (columnJob_) columnJob_->requestStop();
  // The job owns a duplicate because source_ can be exchanged while it runs.
  auto duplicate = source_->duplicate();
  if (!duplicate) return;
  ColumnJobSetup setup;
  setup.documentId = id_;
  setup.generation = generation_;
  setup.target = pieceStart;
  setup.notify = onChanged_;
  setup.source = std::move(*duplicate);
  setup.encoding = encoding_;
  setup.dataEnd = scanner_->dataEnd();
  setup.maxLineLength = scannerLineLength();
  columnJob_ = std::make_shared<ColumnJob>(std::move(setup));
  ColumnJob::post(columnJob_, *executor_);
}

bool DocumentSession::takeColumnJobResult() {
  return columnJob_ && columnJob_->applyTo(columnCache_, generation_);
}

}  // namespace qv
