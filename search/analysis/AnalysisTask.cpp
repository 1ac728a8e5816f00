/*
 * Feeds a list of stored hits into an aggregation, one bounded slice per run, and leaves the
 * outcome in a snapshot that other threads copy. A slice skips repeats, reads a hit's line or
 * event again only when a key or the number needs it, and hands the row over under its index in
 * the hit list. The cursor, the counters and the reading scratch belong to the slices alone and
 * reach the snapshot under the mutex. Returning true asks for another run at once; false means the
 * task has ended or has posted itself again with a delay.
 */
#include "search/analysis/AnalysisTask.h"

#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "core/tasks/GuardedSlice.h"
#include "core/text/utf/Utf.h"
#include "search/predicates/TimeWindow.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

constexpr std::uint64_t kAnalysisBlockBytes = 262'144;
constexpr std::uint64_t kAnalysisBlocksKept = 4;

}  // namespace

// Members initialise in declaration order, so aggregation_ must stay declared before needsRecords_
// and needsFields_, which are computed from it.
AnalysisTask::AnalysisTask(AnalysisTaskInputs inputs, Aggregation aggregation)
    : id_(inputs.id),
      changed_(std::move(inputs.changed)),
      postAgain_(std::move(inputs.postAgain)),
      aggregation_(std::move(aggregation)),
      needsRecords_(!aggregation_.keyNames().empty() || aggregation_.hasNumber()),
      needsFields_(aggregation_.needsFields()),
      hits_(std::move(inputs.hits)),
      storage_(inputs.storage ? std::move(inputs.storage) : std::make_shared<Storage>()),
      reopener_(std::move(inputs.reopener)),
      events_(std::move(inputs.events)),
      localToUtc_(std::move(inputs.localToUtc)) {
  // This list is as long as the storage's sources, and readRow refuses a hit whose source lies
  // beyond it.
  for (const SourceRecord& record : storage_->sources()) eventSources_.push_back(record.event);
  sources_.resize(inputs.sources.size());
  for (std::size_t i = 0; i < inputs.sources.size(); ++i) {
    ReadSource& state = sources_[i];
    state.record = std::move(inputs.sources[i]);
    // An open event tab makes its source an event source whatever the stored record says, so its
    // hits are read by record id and not by line start.
    if (state.record.eventTab && i < eventSources_.size()) eventSources_[i] = true;
    if (state.record.bound && !state.record.eventTab) {
      scan::RefineReader reader = std::move(*state.record.bound);
      state.record.bound.reset();
      state.adopt(std::move(reader), kAnalysisBlockBytes, kAnalysisBlocksKept);
    }
  }
  snapshot_.id = id_;
  snapshot_.title = std::move(inputs.title);
  snapshot_.keyNames = aggregation_.keyNames();
  snapshot_.hasNumber = aggregation_.hasNumber();
  snapshot_.bucket = aggregation_.bucket();
  // Taken now because finish() empties hits_.
  snapshot_.storedHits = hits_.size();
  snapshot_.complete = inputs.sessionComplete;
}

bool AnalysisTask::slice() {
  // What escapes a slice (an allocation failure, say) must still end the task, or it would stay running
  // for ever.
  return runGuardedSlice([this] { return runSlice(); },
                         [this](std::u16string_view what) { return failAfterException(what); });
}

// The aggregation may have been interrupted halfway, so no result is taken from it; the snapshot
// gets only the reason and the progress made.
bool AnalysisTask::failAfterException(std::u16string_view what) {
  {
    std::lock_guard lock(mutex_);
    snapshot_.failure = format(u"The analysis stopped on an internal error: {}", what);
    snapshot_.hitsDone = cursor_;
    snapshot_.unreadable = unreadable_;
    snapshot_.repeats = repeats_;
    snapshot_.finished = true;
  }
  for (ReadSource& state : sources_) state.close();
  // Set after the snapshot is complete, so a thread that sees done() finds the finished snapshot.
  // The callback runs outside the mutex and may therefore call snapshot().
  done_.store(true, std::memory_order_release);
  if (changed_) changed_();
  return false;
}

bool AnalysisTask::runSlice() {
  // A run that arrives after the end must not finish again: hits_ is empty by then and the
  // published entries would be lost.
  if (done()) return false;
  if (stop_.load(std::memory_order_relaxed)) return finish(true);
  // Repeats and unreadable hits use up the slice too. With 5,000 hits the slices end at 2,048,
  // 4,096 and 5,000.
  const std::size_t end = std::min(hits_.size(), cursor_ + kHitsPerSlice);
  bool waiting = false;
  for (; cursor_ < end; ++cursor_) {
    const scan::Stored& hit = hits_[cursor_];
    if (isRepeat(cursor_)) {
      ++repeats_;
      continue;
    }
    const std::optional<std::int64_t> time =
        aggregation_.bucket() > 0 ? recordTimeToUtc(hit.time, localToUtc_) : std::nullopt;
    if (!needsRecords_) {
      // The cursor is the row number, which lets finish() use a group's firstRow as an index into
      // hits_.
      aggregation_.add(nullptr, {}, time, cursor_);
      continue;
    }
    if (readRow(hit, time)) continue;
    // A pending reader is checked before the hit is counted as unreadable; otherwise one busy
    // moment would lose the row and count it wrongly.
    if (readerPending_) {
      readerPending_ = false;
      waiting = true;
      break;  // the same hit is tried again
    }
    ++unreadable_;
  }
  {
    std::lock_guard lock(mutex_);
    snapshot_.hitsDone = cursor_;
    snapshot_.unreadable = unreadable_;
    snapshot_.repeats = repeats_;
  }
  // Must come before the end check. Without a way to post a delayed run, the task asks to be run
  // again at once.
  if (waiting) {
    if (!postAgain_) return true;
    postAgain_(kWaitMs);
    return false;
  }
  if (cursor_ < hits_.size()) return true;
  return finish(false);
}

// A line or event with several matches is stored as several hits in a row; it counts once. Sequence
// members are rows of their own.
bool AnalysisTask::isRepeat(std::size_t index) const {
  if (index == 0) return false;
  const scan::Stored& hit = hits_[index];
  const scan::Stored& before = hits_[index - 1];
  // Only the direct neighbour is compared: line starts 100, 100, 250 of one source give two rows
  // and one repeat, while 100, 250, 100 give three rows.
  if (hit.group != -1 || before.group != -1 || hit.source != before.source) return false;
  return isEvent(hit.source) ? hit.eventId == before.eventId : hit.lineStart == before.lineStart;
}

bool AnalysisTask::isEvent(std::int32_t source) const {
  return source >= 0 && static_cast<std::size_t>(source) < eventSources_.size() &&
         eventSources_[static_cast<std::size_t>(source)];
}

bool AnalysisTask::readRow(const scan::Stored& hit, std::optional<std::int64_t> time) {
  if (hit.source < 0 || static_cast<std::size_t>(hit.source) >= eventSources_.size()) return false;
  const ParsedRecord* record = nullptr;
  if (isEvent(hit.source)) {
    if (!events_) return false;
    // Reset before the read, because even a failed read may have overwritten the parsed line.
    parsedSource_ = -1;  // the parsed record now holds an event
    if (!events_->readEvent(hit.source, hit.eventId, lineText_, needsFields_ ? &parsed_ : nullptr))
      return false;
    if (needsFields_) record = &parsed_;
  } else {
    ReadSource* state = openSource(static_cast<std::size_t>(hit.source));
    std::uint64_t contentEnd = 0;
    if (!state) return false;
    // There are two levels of failure: an error means the reader is busy, while a value of false
    // means the line could not be read.
    const Result<bool> read =
        state->readLineOrBusy(hit.lineStart, lineBytes_, lineText_, nullptr, contentEnd);
    if (!read) {
      // A busy archive reader is no unreadable row: the same hit is read again after the pause.
      readerPending_ = true;
      return false;
    }
    if (!*read) return false;
    if (needsFields_) record = readLineRecord(*state, hit.source, hit.lineStart);
  }
  aggregation_.add(record, lineText_, time, cursor_);
  return true;
}

AnalysisTask::ReadSource* AnalysisTask::openSource(std::size_t index) {
  if (index >= sources_.size()) return nullptr;
  ReadSource& state = sources_[index];
  if (state.opened) return &state;
  // A source that was given up stays marked as tried, so its remaining hits fail at once without
  // another attempt to open it.
  if (state.tried || state.record.documentId != 0 || !state.record.rereadable || !reopener_) {
    state.tried = true;
    return nullptr;
  }
  // One file open at a time: the hits of one source mostly come together.
  if (openDisk_ >= 0 && static_cast<std::size_t>(openDisk_) != index) {
    sources_[static_cast<std::size_t>(openDisk_)].close();
    // Clearing the mark lets the closed file be opened again. With hits in files A, B, A the last
    // one would otherwise count as unreadable.
    sources_[static_cast<std::size_t>(openDisk_)].tried = false;
    openDisk_ = -1;
  }
  bool wait = false;
  auto reader = reopener_->reopen(index, &stop_, wait);
  // Leaves before the source is marked as tried, so the next run asks for it again.
  if (wait) {
    readerPending_ = true;
    return nullptr;
  }
  state.tried = true;
  if (!reader) return nullptr;
  if (parsedSource_ == static_cast<std::int32_t>(index)) parsedSource_ = -1;
  state.adopt(std::move(*reader), kAnalysisBlockBytes, kAnalysisBlocksKept);
  openDisk_ = static_cast<std::int32_t>(index);
  return &state;
}

const ParsedRecord* AnalysisTask::readLineRecord(ReadSource& state, std::int32_t source,
                                                 std::uint64_t lineStart) {
  // Neighbouring hits on one line share the parsed record. lineText_ must already hold the line at
  // lineStart, which readRow has just read.
  if (parsedSource_ != source || parsedLineStart_ != lineStart) {
    state.format->parseLine(lineText_, parsed_);
    parsedSource_ = source;
    parsedLineStart_ = lineStart;
  }
  return &parsed_;
}

bool AnalysisTask::finish(bool cancelled) {
  // The result and the entries are built before hits_ is released, since the entries are made from
  // it. A cancelled task publishes the rows added so far.
  AnalysisResult result = aggregation_.result();
  std::vector<ResultEntry> entries;
  for (const AnalysisGroup& group : result.groups) {
    if (group.firstRow < hits_.size())
      entries.push_back(ResultEntry::of(hits_[group.firstRow], group.firstRow, *storage_));
  }
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<scan::Stored>().swap(hits_);
  for (ReadSource& state : sources_) state.close();
  std::vector<SourceRecord> sources = storage_->sources();
  {
    std::lock_guard lock(mutex_);
    snapshot_.result = std::move(result);
    snapshot_.entries = std::move(entries);
    snapshot_.sources = std::move(sources);
    snapshot_.hitsDone = cursor_;
    snapshot_.unreadable = unreadable_;
    snapshot_.repeats = repeats_;
    snapshot_.cancelled = cancelled;
    snapshot_.finished = true;
  }
  done_.store(true, std::memory_order_release);
  if (changed_) changed_();
  return false;
}

AnalysisSnapshot AnalysisTask::snapshot() const {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

}  // namespace qv
