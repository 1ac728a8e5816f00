/*
 * Finds the record or event nearest a requested time and hands it as an anchor to the code that
 * writes the records around it. For a file, fileAroundTime starts from what the session's time
 * index has read so far, fills a TimeLookup and posts its steps to the executor, while a
 * PendingTimeAround polls the same lookup and builds the answer once a result is there. The two
 * sides share the lookup through shared_ptr, and its mutex guards the result. For an event log,
 * eventAroundTime scans the loaded rows and answers at once.
 */
#include "mcp/tools/records/TimeAround.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

#include "core/tasks/PausingSlices.h"
#include "core/tasks/TaskExecutor.h"
#include "documents/goto/NearestTimeSearch.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/json/JsonOut.h"
#include "mcp/pending/PendingTool.h"
#include "sources/archive/BusyRead.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Bounds the pauses for a busy source as well, which the step limit below does not count.
constexpr std::uint32_t kTimeLookupDeadlineMs = 8'000;
// The refusal text in step() names 256 MB for this many steps, so a change here has to change that
// text too.
constexpr std::uint32_t kTimeLookupSteps = 32;
constexpr const char* kTimeLookupTask = "mcp time";

// What the answer tells of how much of the file the nearest record was chosen from.
struct TimeContext {
  // Comparisons use the resolved time; the answer repeats the typed form, so the client sees its
  // own input.
  TimeTarget requested;
  bool wholeFile = false;
  // An offset in the file, comparable with dataStart and totalBytes, not a count of bytes after
  // the header.
  std::uint64_t indexedBytes = 0;
  std::uint64_t totalBytes = 0;
  bool readingRest = false;
};

// State shared by the background task and the pending tool. The fields are filled before the task
// is posted; after that the task alone uses search, reader, steps and retryAfterMs. The tool reads
// done, nearest and error under the mutex and may set stop, which is atomic so that it needs no
// lock.
struct TimeLookup {
  std::atomic<bool> stop{false};
  SharedDocumentLiveState liveState;
  std::uint64_t generation = 0;
  std::uint64_t formatRevision = 0;
  std::unique_ptr<RecordTimeReader> reader;
  std::unique_ptr<NearestTimeSearch> search;
  std::uint32_t steps = 0;
  std::mutex mutex;
  bool done = false;
  std::optional<NearestRecord> nearest;
  std::u16string error;
  std::function<void()> wake;
  std::int64_t retryAfterMs = 0;  // after a step that met a busy source: the pause before the next

  // Publishes the result once and ends the task: the false it returns is passed on by step() as
  // "do not run again". The search goes before the reader because it was built on a reference to
  // it. The wake comes after the lock is released, so a poll it triggers can take the mutex.
  bool finish(std::optional<NearestRecord> found, std::u16string_view failure) {
    {
      std::lock_guard lock(mutex);
      done = true;
      nearest = std::move(found);
      error = failure;
    }
    search.reset();
    reader.reset();
    if (wake) wake();
    return false;
  }

  // One step of the "mcp time" task; true to run again. A busy read (every archive reader in use, or
  // the decoding on its way) is made again by a later step, after retryAfterMs; the tool's deadline bounds
  // the wait.
  bool step() {
    // The executor asks for this pause after each step, so one left from an earlier busy step must
    // not delay the next.
    retryAfterMs = 0;
    // Checked before every read, so a step never goes on with a reader made for an older
    // generation or format. A stop set by poll() or cancel() leaves by the same way.
    if (stop || !liveState || !liveState->stillCurrent(generation, formatRevision))
      return finish(std::nullopt, u"The file or its format changed while its times were read - ask again.");
    // Steps 1 to 32 run; the 33rd gives up before reading.
    if (++steps > kTimeLookupSteps)
      return finish(
          std::nullopt,
          u"Finding the nearest time would read more than 256 MB (the record times are out of order across "
          u"much of the file) - use a line or a search with a time range instead.");
    // Three outcomes: an error, false for more to read, true for finished. A finished search may
    // still have found nothing, which poll() reports as no record times.
    const Result<bool> finished = search->step();
    if (!finished) {
      const BusyRead busy = busyReadOf(finished.error());
      if (!busy.retry)
        return finish(std::nullopt,
                      u"The file could not be read to find the time (it changed or became unreadable).");
      // The step read less than its share: it does not count toward the limit.
      --steps;
      // A busy fifth step leaves the counter at 4, so its repeat is the fifth again.
      retryAfterMs = busy.afterMs;
      return true;
    }
    if (!*finished) return true;
    return finish(search->best(), {});
  }
};

// The writer of the time members that the records-around answer adds to its anchor.
AnchorExtra timeExtra(const TimeContext& context, const NearestRecord& nearest) {
  // Captures copies, so the writer does not depend on the pending tool that made it.
  return [context, nearest](JsonOut& out) {
    out.key("requestedTime");
    writeTimeTarget(out, context.requested.typed);
    out.key("nearestTime");
    writeTimeTarget(out, nearest.time);
    out.key("deltaSeconds")
        .real(static_cast<double>(nearest.difference) / static_cast<double>(kTicksPerSecond));
    // With the whole file read the nearest record is final, so the byte counts and the note are
    // left out.
    if (context.wholeFile) {
      out.textMember("nearestScope", "file");
      return;
    }
    out.textMember("nearestScope", "indexedPart").numberMember("indexedBytes", context.indexedBytes);
    out.numberMember("totalBytes", context.totalBytes).boolMember("readingRest", context.readingRest);
    out.textMember(
        "note", context.readingRest
                    ? "Nearest among the records read so far; Varnek is reading the rest now - ask again for "
                      "the file's nearest."
                    : "Nearest among the records read so far - a nearer one may be in the part not read yet. "
                      "Call again with \"indexTimes\": true to read the rest (in the background).");
  };
}

// Waits for the lookup and then writes the answer from the workspace, which the background task
// never touches. It keeps its own copy of the environment because polls come after the call that
// passed it has returned.
class PendingTimeAround final : public PendingTool {
 public:
  PendingTimeAround(InvestigationEnvironment environment, std::uint32_t documentId, Request request,
                    TimeContext context, std::shared_ptr<TimeLookup> lookup)
      : PendingTool(kTimeLookupDeadlineMs),
        environment_(std::move(environment)),
        documentId_(documentId),
        request_(request),
        context_(std::move(context)),
        lookup_(std::move(lookup)) {}

  // Returns nothing while the lookup runs and the deadline has not passed. A result that is
  // already there wins over a deadline that passes at the same poll, since done is looked at
  // first.
  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override {
    std::optional<NearestRecord> nearest;
    {
      std::lock_guard lock(lookup_->mutex);
      if (!lookup_->done) {
        if (!deadlinePassed) return std::nullopt;
        // Nobody waits for the result any more, so the task ends at its next step instead of
        // reading on.
        lookup_->stop = true;
        return makeToolError(
            ToolErrorCategory::Busy,
            u"Finding the nearest time took too long - ask again, or use a line or a search with a "
            u"time range.");
      }
      if (!lookup_->error.empty()) return makeToolError(ToolErrorCategory::Unavailable, lookup_->error);
      // Copied out so that the records are read and written without holding the lookup's mutex.
      nearest = lookup_->nearest;
    }
    // The document is looked up again by id, because its tab may have closed since the start. The
    // generation must match too: the position found is an offset in the old content and could fall
    // inside another record in the new.
    DocumentSession* session = workspace ? workspace->findEntryById(documentId_) : nullptr;
    if (!session || session->generation() != lookup_->generation)
      return makeToolError(ToolErrorCategory::StaleSource,
                           u"The file was closed or changed while its times were read - ask again.");
    if (!nearest)
      return makeToolError(
          ToolErrorCategory::NoRecordTimes,
          u"No record read so far has a date and time that Varnek can compare with this one.");
    RecordAnchor anchor;
    anchor.documentId = documentId_;
    anchor.position = nearest->position;
    anchor.by = "time";
    return recordsAroundInFile(environment_, *workspace, anchor, request_, timeExtra(context_, *nearest));
  }

  // Only sets the flag and does not wait: the task holds its own share of the lookup, which
  // therefore outlives this tool until the last step.
  void cancel() override { lookup_->stop = true; }

 private:
  InvestigationEnvironment environment_;
  std::uint32_t documentId_;
  Request request_;
  TimeContext context_;
  std::shared_ptr<TimeLookup> lookup_;
};

}  // namespace

// The id must name an open file, as the session is used without a check. Errors known at once are
// returned directly; otherwise the answer comes from the pending tool.
ToolStart fileAroundTime(const InvestigationEnvironment& environment, Workspace& workspace,
                         std::uint32_t documentId, const TimeTarget& requested, const Request& request,
                         bool indexTimes) {
  DocumentSession& session = *workspace.findEntryById(documentId);
  if (!session.format() || session.formatReference().kind == kFormatText)
    return makeToolError(
        ToolErrorCategory::NoRecordTimes,
        u"This file is read as Plain Text: its records have no times. Give a line, or choose its "
        u"format in Varnek (View As).");
  TimeContext context;
  context.requested = requested;
  context.totalBytes = session.scanner().dataEnd();
  // Taken before ensureTimeIndex() below, so this answer is chosen from the part read up to now
  // even when the call starts the reading of the rest.
  SparseTimeIndex::Snapshot snapshot =
      session.timeLookups().timeIndex()->snapshot(session.timeLookups().timeKey());
  const std::uint64_t dataStart = session.timeLookups().timeKey().dataStart;
  const TimeSpan span = session.timeSpan(false);
  const std::uint64_t blocksEnd = snapshot.valid && !snapshot.blocks.empty() ? snapshot.blocks.back().end : 0;
  // The index blocks and the time span can have got to different places, and the further one
  // counts. With blocks up to 4,000 and a valid span up to 6,000 of 10,000 bytes, indexedBytes is
  // 6,000 and the file is not whole.
  context.indexedBytes = std::max(blocksEnd, span.summary.valid ? span.summary.end : 0);
  context.wholeFile = span.state == TimeSpanState::complete || context.indexedBytes >= context.totalBytes;
  if (indexTimes && !context.wholeFile) {
    session.timeLookups().ensureTimeIndex();
    context.readingRest = true;
  }
  if (snapshot.valid && context.indexedBytes > dataStart) {
    bool comparable = false;
    // One block with a UTC or local time is enough. Without one there is nothing to measure a
    // distance from, so the task is not started.
    for (const TimeIndexBlock& block : snapshot.blocks)
      comparable = comparable || block.countUtc + block.countLocal > 0;
    if (!comparable)
      return makeToolError(
          ToolErrorCategory::NoRecordTimes,
          u"No record read so far has a date and time that Varnek can compare (times of day only, or "
          u"none).");
    if (!environment.executor)
      return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot look up times now.");
    // The background reader gets a source of its own, so its reads do not go through the one the
    // session uses.
    Result<std::unique_ptr<FileSource>> duplicate = session.duplicateSource();
    if (!duplicate)
      return makeToolError(ToolErrorCategory::Unavailable, u"The file could not be opened to find the time.");
    auto lookup = std::make_shared<TimeLookup>();
    lookup->liveState = session.liveState();
    lookup->generation = session.generation();
    lookup->formatRevision = session.formatRevision();
    lookup->reader =
        std::make_unique<RecordTimeReader>(std::move(*duplicate), session.encoding(), context.totalBytes,
                                           session.options().lineLimit, session.format());
    std::vector<RecordAt> known;
    // The tail's records are not in the blocks and are passed separately, but only if the tail
    // begins where these blocks end: blocks ending at 4,096 take a tail at 4,096 and ignore one at
    // 8,192.
    if (snapshot.tail.position == blocksEnd) {
      if (snapshot.tail.hasRecord) known.push_back({snapshot.tail.position, snapshot.tail.time});
      if (snapshot.tail.incomplete) known.push_back(*snapshot.tail.incomplete);
    }
    lookup->search = std::make_unique<NearestTimeSearch>(snapshot.blocks, requested, known, *lookup->reader);
    lookup->wake = environment.wakePendingTools;
    // Posted last, because the first step may run at once on another thread and reads the fields
    // without a lock.
    postPausingSlices(
        *environment.executor, kTimeLookupTask, [lookup] { return lookup->step(); },
        [lookup] { return lookup->retryAfterMs; });
    return ToolStart(std::make_unique<PendingTimeAround>(environment, documentId, request, std::move(context),
                                                         std::move(lookup)));
  }
  if (indexTimes)
    return makeToolError(
        ToolErrorCategory::TimeIndexing,
        u"Varnek is reading this file's record times now (as View > Read the File's Times) - ask "
        u"again in a moment.");
  return makeToolError(
      ToolErrorCategory::TimeNotIndexed,
      u"Varnek has not read this file's record times yet. Call again with \"indexTimes\": true to "
      u"read them in the background (as View > Read the File's Times), or anchor at a line or an "
      u"evidenceRef.");
}

// The id must name an open event log. It runs to the end within the call, as the rows are already
// in memory.
ToolOutcome eventAroundTime(const InvestigationEnvironment& environment, Workspace& workspace,
                            std::uint32_t documentId, const TimeTarget& requested, const Request& request) {
  const EventLogSession& document = *workspace.findEntry(documentId);
  std::optional<std::uint64_t> bestSequence;
  std::int64_t bestTime = 0;
  std::uint64_t bestDistance = 0;
  {
    const EventRowsShared& rows = *document.rows();
    // Held for the scan only. What leaves the block are plain values, and the anchor names the
    // event by its sequence, not by its row index.
    std::shared_lock lock(rows.lock);
    for (std::uint64_t index = 0; index < rows.count(); ++index) {
      const EventRow& row = rows.row(index);
      if (!row.isEvent() || row.timeCreated <= 0) continue;
      const std::int64_t difference = row.timeCreated - requested.utc;
      const std::uint64_t distance =
          difference < 0 ? static_cast<std::uint64_t>(-difference) : static_cast<std::uint64_t>(difference);
      // At equal distance the earlier event wins whatever the row order: for a requested 100,
      // events at 90 and 110 are both 10 away and 90 is taken. Of events with the same time the
      // first row stays.
      const bool nearer = !bestSequence || distance < bestDistance ||
                          (distance == bestDistance && row.timeCreated < bestTime);
      if (!nearer) continue;
      bestSequence = row.sequence;
      bestTime = row.timeCreated;
      bestDistance = distance;
    }
  }
  if (!bestSequence) return makeToolError(ToolErrorCategory::NotFound, u"The tab holds no events.");
  RecordAnchor anchor;
  anchor.documentId = documentId;
  anchor.isEvent = true;
  anchor.sequence = *bestSequence;
  anchor.by = "time";
  return eventsAround(environment, workspace, anchor, request, [requested, bestTime](JsonOut& out) {
    out.key("requestedTime");
    writeTimeTarget(out, requested.typed);
    out.key("nearestTime");
    writeTimeTarget(out, RecordTime{TimeKind::instant, bestTime});
    // Signed: negative when the nearest event came before the requested time.
    out.key("deltaSeconds")
        .real(static_cast<double>(bestTime - requested.utc) / static_cast<double>(kTicksPerSecond));
    out.textMember("nearestScope", "loadedEvents");
  });
}

}  // namespace qv::mcp::detail
