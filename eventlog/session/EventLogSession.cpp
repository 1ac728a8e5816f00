/*
 * Runs the window-thread side of a session and hands work to a reader thread through one
 * mutex-guarded Shared block. Requests travel one way: a setter stores what is wanted under the
 * mutex, releases it and sets the wake event. Results travel back in the update block, which
 * poll() takes whole and merges into the row store under that store's own lock. A generation
 * number ties the two directions together, so rows read for an abandoned filter or history stay
 * apart from the current ones.
 */
#include "eventlog/session/EventLogSession.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/system/NamedThread.h"
#include "core/time/TimeValue.h"
#include "eventlog/journal/JournalChannel.h"
#include "eventlog/session/EventLogReader.h"
#include "eventlog/session/EventLogShared.h"

namespace qv {
namespace {

// One tick is 100 ns. The factor 0.5 in liveRate() is one over this window in seconds, so the two
// must change together.
constexpr std::int64_t kLiveRateWindowTicks = 20'000'000;  // 2 s

// Nearest-rank percentile over ascending input. With 10 samples, p = 0.95 gives ceil(9.5) = 10 and
// so index 9, while p = 0.5 gives index 4. The clamps keep the index valid at either end, and no
// samples give 0.
double latencyPercentile(const std::vector<float>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto rank = static_cast<std::size_t>(std::ceil(static_cast<double>(sorted.size()) * p));
  return sorted[std::min(rank == 0 ? 0 : rank - 1, sorted.size() - 1)];
}

}  // namespace

std::unique_ptr<EventLogSession> EventLogSession::create(std::uint32_t id, EventLogSource source,
                                                         EventLogOptions options, EventChannelFactory factory,
                                                         NotifyCallback notify) {
  auto session = std::make_unique<EventLogSession>(id, std::move(source), std::move(options));
  session->start(std::move(factory), std::move(notify));
  return session;
}

EventLogSession::EventLogSession(std::uint32_t id, EventLogSource source, EventLogOptions options)
    : id_(id),
      source_(std::move(source)),
      options_(std::move(options)),
      creationTime_(preciseNow()),
      rows_(std::make_shared<EventRowsShared>(options_.maxRows, options_.maxBytes)) {
  savedLog_ = source_.kind == EventLogSourceKind::LogFile && !isJournalFolderSource(source_);
  // Must happen before start(), which copies options_ into Shared for the reader.
  if (isSavedLog()) options_.monitoring = false;
}

EventLogSession::~EventLogSession() {
  // Set even when the session was never started, because holders of the rows() pointer can outlive
  // the session.
  rows_->closing = true;
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    // The reader calls this callback with the mutex held, so clearing it under the same mutex
    // means no notification can begin after this block.
    shared_->notifyCallback = nullptr;
  }
  shared_->wake.set();
  if (reader_.joinable()) reader_.join();
}

void EventLogSession::start(EventChannelFactory factory, NotifyCallback notify) {
  auto wake = os::WakeEvent::create();
  if (!wake)
    throw std::system_error(static_cast<int>(wake.error().code), std::generic_category(), "CreateEvent");
  shared_ = std::make_shared<Shared>(std::move(*wake), id_, std::move(notify), source_, options_);
  reader_ = sys::startNamedThread("event-reader", &Reader::readerEntry, shared_, std::move(factory));
}

// generation_ stays as it is here and moves on only when poll() sees the reader's reset. Before
// start() only options_ has changed, and start() passes that on.
void EventLogSession::startGeneration() {
  // Without this, asking again for the same ids after a restart would look like a repeat and be
  // dropped.
  lastVisible_.clear();
  lastOther_.clear();
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->filter = options_.filter;
    shared_->history = options_.history;
    ++shared_->generation;
    shared_->visibleIds.clear();
    shared_->otherIds.clear();
  }
  shared_->wake.set();
}

void EventLogSession::setFilter(EventFilter filter) {
  options_.filter = std::move(filter);
  startGeneration();
}

void EventLogSession::setHistory(EventHistory history) {
  options_.history = history;
  startGeneration();
}

void EventLogSession::restart() {
  startGeneration();
}

void EventLogSession::setMonitoring(bool on) {
  if (isSavedLog()) return;
  options_.monitoring = on;
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->monitoring = on;
  }
  shared_->wake.set();
}

// A new list replaces the former one instead of adding to it. An empty list is ignored, so it does
// not cancel an earlier request.
void EventLogSession::replaceRequest(std::vector<std::uint64_t> recordIds, bool visibleRows) {
  std::vector<std::uint64_t>& last = visibleRows ? lastVisible_ : lastOther_;
  if (recordIds.empty() || recordIds == last || !shared_) return;
  // Copied before the list is moved into Shared below.
  last = recordIds;
  {
    std::lock_guard lock(shared_->mutex);
    (visibleRows ? shared_->visibleIds : shared_->otherIds) = std::move(recordIds);
  }
  shared_->wake.set();
}

void EventLogSession::requestMessages(std::vector<std::uint64_t> recordIds) {
  replaceRequest(std::move(recordIds), false);
}

void EventLogSession::requestRowMessages(std::uint64_t first, std::uint64_t count) {
  // The window thread is the only writer of the rows: it reads them without the lock.
  const std::uint64_t end = first >= rows_->count() ? first : std::min(rows_->count(), first + count);
  std::vector<std::uint64_t> ids;
  // Counts down with index one above the row, so the unsigned value cannot wrap when first is 0.
  // For first = 10 and count = 3 with enough rows, it visits 12, 11 and 10.
  for (std::uint64_t index = end; index > first; --index) {
    const EventRow& row = rows_->row(index - 1);
    if (row.isEvent() && row.messagePending()) ids.push_back(row.recordId);
  }
  replaceRequest(std::move(ids), true);
}

void EventLogSession::requestAllMessages() {
  if (rows_->pendingMessages() == 0 || !shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->formatAll = true;
  }
  shared_->wake.set();
}

void EventLogSession::requestDetails(std::uint64_t recordId) {
  // A repeat is ignored while the answer is pending or already held. After a failed read neither
  // is true, so the same id is asked for again.
  if (detailsAsked_ && recordId == detailsId_ && (detailsPending_ || details_)) return;
  details_.reset();
  detailsError_.clear();
  detailsId_ = recordId;
  detailsAsked_ = true;
  detailsPending_ = true;
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->detailsId = recordId;
    shared_->detailsWanted = true;
  }
  shared_->wake.set();
}

EventLogSession::MessageRequest EventLogSession::messageRequest() const {
  // The weak pointer lets the function outlive the session, after which calls do nothing. It
  // compares with the list in Shared because lastOther_ belongs to the window thread and has no
  // lock.
  return [weak = std::weak_ptr<Shared>(shared_)](const std::vector<std::uint64_t>& recordIds) {
    const std::shared_ptr<Shared> shared = weak.lock();
    if (!shared || recordIds.empty()) return;
    {
      std::lock_guard lock(shared->mutex);
      if (shared->stop || shared->otherIds == recordIds) return;
      shared->otherIds = recordIds;
    }
    shared->wake.set();
  };
}

void EventLogSession::wakeReader() const {
  if (shared_) shared_->wake.set();
}

EventLogSession::PollResult EventLogSession::poll() {
  PollResult result;
  Shared::Update block;
  if (shared_) {
    std::lock_guard lock(shared_->mutex);
    block = std::move(shared_->update);
    shared_->update = Shared::Update{};
    // Carries the generation over, since a fresh Update would lose it and later blocks without a
    // reset must still match generation_.
    shared_->update.generation = block.generation;
    shared_->notifyPending = false;
  }
  {
    std::unique_lock lock(rows_->lock);
    if (block.reset) {
      rows_->clear();
      // Rows refer to providers by index, so both are emptied together.
      rows_->providers.clear();
      rows_->generation = block.generation;
      generation_ = block.generation;
      lastVisible_.clear();
      lastOther_.clear();
      result.reset = true;
    }
    // After a reset this holds at once, so rows in the same block as the reset are kept.
    if (block.generation == generation_) {
      const std::uint64_t evictedBefore = rows_->evictedTotal();
      for (ChannelEvent& event : block.rows) {
        // The name must be interned before the row is moved into the store.
        event.row.providerIndex = rows_->providers.intern(event.provider);
        rows_->append(std::move(event.row));
      }
      result.rowsAdded = block.rows.size();
      for (const EventMessage& message : block.messages) {
        // Rows are appended first, so a message can reach a row from its own block. One whose row
        // is no longer stored is skipped.
        if (const auto index = findEventRow(*rows_, message.recordId)) {
          rows_->applyMessage(*index, message);
          result.messagesMerged = true;
        }
      }
      messagesMerged_ += block.messages.size();
      result.rowsDropped = rows_->evictedTotal() - evictedBefore;
    }
  }
  // An answer for a previously selected event fails the id test and is discarded.
  if (block.detailsReady && detailsPending_ && block.detailsId == detailsId_) {
    if (block.detailsError.empty())
      details_ = std::move(block.details);
    else
      detailsError_ = std::move(block.detailsError);
    detailsPending_ = false;
    result.detailsReady = true;
  }
  if (block.stateChanged && (block.state != state_ || block.stateText != stateText_)) {
    state_ = block.state;
    stateText_ = std::move(block.stateText);
    result.stateChanged = true;
  }
  // Tests the state just updated above. Rows that arrive with a reset are left out of the live
  // rate.
  if (result.rowsAdded != 0 && !result.reset && state_ == EventLogState::Live) {
    const std::int64_t now = preciseNow();
    rateSamples_.emplace_back(now, result.rowsAdded);
    std::erase_if(rateSamples_,
                  [now](const auto& sample) { return now - sample.first > kLiveRateWindowTicks; });
  }
  ++polls_;
  return result;
}

double EventLogSession::liveRate() const {
  const std::int64_t now = preciseNow();
  std::uint64_t rows = 0;
  // Old samples are erased only when new rows arrive, so their age is checked again here;
  // otherwise a quiet log would keep its last rate.
  for (const auto& [time, added] : rateSamples_)
    if (now - time <= kLiveRateWindowTicks) rows += added;
  return static_cast<double>(rows) * 0.5;
}

std::uint64_t EventLogSession::memoryEstimate() const {
  std::uint64_t bytes = 0;
  {
    std::shared_lock lock(rows_->lock);
    bytes = rows_->providers.memoryEstimate() + rows_->bytes();
  }
  if (details_) bytes += 2 * (details_->xml.capacity() + details_->message.capacity());
  return bytes;
}

EventLogStatistics EventLogSession::statistics() const {
  EventLogStatistics statistics;
  std::vector<float> latency;
  if (shared_) {
    std::lock_guard lock(shared_->mutex);
    statistics = shared_->counters;
    latency = shared_->latency;
  }
  // Sorts a copy after the mutex is released, so the reader is not held up.
  std::sort(latency.begin(), latency.end());
  statistics.latencySamples = latency.size();
  statistics.latencyP50 = latencyPercentile(latency, 0.5);
  statistics.latencyP95 = latencyPercentile(latency, 0.95);
  statistics.latencyP99 = latencyPercentile(latency, 0.99);
  statistics.polls = polls_;
  statistics.messagesMerged = messagesMerged_;
  statistics.rowsWithoutMessage = rows_->pendingMessages();
  // Adds to the count copied from the reader's counters, unlike the neighbouring fields, which are
  // overwritten.
  statistics.rowsLeftTab += rows_->evictedTotal();
  statistics.memoryEstimate = memoryEstimate();
  statistics.liveRate = liveRate();
  return statistics;
}

}  // namespace qv
