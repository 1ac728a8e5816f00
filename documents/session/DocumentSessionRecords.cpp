// Records, lines and positions of a document, read through the session's own scanner, format context
// and scratch buffer on the window thread.

#include <algorithm>
#include <optional>

#include "documents/records/LogicalRecordReader.h"
#include "documents/records/RecordFraming.h"
#include "documents/session/DocumentSession.h"

namespace qv {

namespace {

// A checkpoint to read forward from, only once the index has reached the line: reading on from its last
// checkpoint over data it has not scanned could take long.
std::optional<LineCheckpoint> checkpointReached(const SparseLineIndex& index, std::uint64_t line) {
  if (index.state().count < line) return std::nullopt;
  return index.checkpointAtOrBefore(line);
}

// The walk back in markupStateAt ends at whichever limit comes first. The byte limit is tested
// before each step, so one long line can carry the walk past it.
constexpr int kMarkupWalkLines = 200;
constexpr std::uint64_t kMarkupWalkBytes = 262'144;

}  // namespace

Result<RecordSpan> DocumentSession::recordAt(std::uint64_t position, std::uint64_t textBudget) {
  if (!format_) return makeError(ErrorKind::InvalidArgument, "DocumentSession::recordAt: no format");
  return qv::recordAt(*scanner_, *format_, position, textBudget, scratch_);
}

Result<RecordStep> DocumentSession::adjacentRecordStart(std::uint64_t position, bool forward) {
  if (!format_)
    return makeError(ErrorKind::InvalidArgument, "DocumentSession::adjacentRecordStart: no format");
  return qv::adjacentRecordStart(*scanner_, *format_, position, forward, scratch_);
}

Result<std::optional<std::uint64_t>> DocumentSession::offsetOfLine(std::uint64_t line) {
  if (line == 0 || !job_) return std::optional<std::uint64_t>();
  const std::uint64_t wanted = line - 1;  // counted from 0, as the indexes count
  std::optional<LineCheckpoint> found;
  {
    std::lock_guard lock(job_->mutex);
    // Indexes of another generation hold offsets into other content.
    if (job_->generation != generation_) return std::optional<std::uint64_t>();
    // The tail index continues where the head index ends; alone it numbers lines from the data start.
    const bool split = job_->tailStart > job_->head.base();
    const std::uint64_t headLines = job_->head.settledCount();
    if (split && job_->head.state().position >= job_->tailStart && wanted >= headLines) {
      found = checkpointReached(job_->tail, wanted - headLines);
      if (found) found->count += headLines;
    } else {
      // While a split head is still short of tailStart, only the head is asked, as the tail's
      // numbering has no base yet. Without a split both count from the data start, so either may
      // answer.
      found = checkpointReached(split ? job_->head : job_->tail, wanted);
      if (!found && !split) found = checkpointReached(job_->head, wanted);
    }
  }
  if (!found) return std::optional<std::uint64_t>();
  // Read outside the lock: the job must not wait for the window's reads.
  return offsetOfLineFrom(*scanner_, found->position, found->count + 1, line);
}

std::optional<std::uint64_t> DocumentSession::linesAfter(std::uint64_t offset) {
  const auto from = lineNumberAt(offset);
  const auto to = lineNumberAt(scanner_->dataEnd());
  // Either line number may still be unknown, and the order test keeps the unsigned subtraction
  // from wrapping.
  if (!from || !to || *to < *from) return std::nullopt;
  return *to - *from;
}

Status DocumentSession::readWholeLine(std::uint64_t caret, const WholeLineLimits& limits, WholeLine& result,
                                      const WholeLineHint* hint) {
  const std::uint64_t start = scanner_->dataStart();
  const std::uint64_t end = scanner_->dataEnd();
  std::uint64_t pieceStart = start;
  if (end > start) {
    // The lookup needs a position inside the data, so a caret at the end moves back one unit: with
    // data 0 to 100 and units of 2, caret 100 looks up 98. The inner min keeps the upper bound
    // from falling below start when less than one unit is there.
    const std::uint64_t at =
        std::clamp(caret, start, end - std::min<std::uint64_t>(end - start, scanner_->unitSize()));
    auto found = scanner_->lineStartOf(at);
    if (!found) return found.error();
    pieceStart = *found;
  }
  // Here the caret may stay at the very end, unlike the lookup position. The max keeps the clamp's
  // bounds in order should end lie before start.
  return readWholeLineText(*scanner_, pieceStart, std::clamp(caret, start, std::max(start, end)), limits,
                           result, hint, scratch_);
}

Result<std::uint64_t> DocumentSession::positionAtColumn(std::uint64_t lineStart, std::uint32_t column) {
  auto line = scanner_->lineAt(lineStart);
  if (!line) return line.error();
  return qv::positionAtColumn(*scanner_, rowLayouts_, *line, column, options_.tabWidth);
}

Result<ByteRange> DocumentSession::wordAt(std::uint64_t position) {
  return qv::wordAt(*scanner_, rowLayouts_, position, options_.tabWidth);
}

// The state at a line start is found by colorizing the lines before it in order, from a bounded
// distance back or from the cached state if that lies nearer. Asking for successive lines
// downwards therefore decodes only the lines in between.
Result<MarkupState> DocumentSession::markupStateAt(std::uint64_t lineStart) {
  if (markupCache_.valid && markupCache_.generation == generation_ && markupCache_.position == lineStart) {
    return markupCache_.state;
  }
  const std::uint64_t dataStart = scanner_->dataStart();
  std::uint64_t from = std::min(lineStart, scanner_->dataEnd());
  for (int lines = 0; from > dataStart && lines < kMarkupWalkLines && lineStart - from < kMarkupWalkBytes;
       ++lines) {
    auto previous = scanner_->prevLineStart(from);
    if (!previous) return previous.error();
    from = *previous;
  }
  // Without a usable cache entry the walk begins with a default state, as if no markup were open
  // at `from`.
  MarkupState state;
  // An entry before `from` is passed over, which keeps the walk within its limits; one after
  // lineStart cannot help, as state is only carried forward.
  if (markupCache_.valid && markupCache_.generation == generation_ && markupCache_.position >= from &&
      markupCache_.position <= lineStart) {
    from = markupCache_.position;
    state = markupCache_.state;
  }
  const MarkupMode mode = format_ && format_->kind == kFormatHtml ? MarkupMode::Html : MarkupMode::Xml;
  std::u16string text;
  std::vector<JsonSpan> spans;
  for (std::uint64_t at = from; at < lineStart;) {
    auto line = scanner_->lineAt(at);
    if (!line) return line.error();
    if (const Status read = scanner_->readBytes(line->start, line->contentEnd, scratch_); !read) {
      return read.error();
    }
    text.clear();
    decodeLineBytes(encoding_, scratch_, text);
    spans.clear();
    // Only the state carried to the next line matters here; the spans are discarded.
    colorizeMarkup(text, mode, state, spans);
    if (line->nextStart <= at) break;  // nothing more to read
    at = line->nextStart;
  }
  // Stored only after a walk without errors, so a failed read leaves the earlier entry in place.
  markupCache_ = {true, generation_, lineStart, state};
  return state;
}

}  // namespace qv
