/*
 * Runs the reader thread of an event-log session: it opens the channel once, then does one run for
 * each generation of options. A run subscribes, reads the history and stays in readerLoop, which
 * takes requests, reads live batches, retries lost subscriptions and formats pending messages.
 * Results gather in shared_->update under the mutex, and the notify calls are made with that mutex
 * held. Rows pass through outgoing_ and publishRows, so markers keep their place among the events.
 * A changed generation or a stop makes the run stale, and the loops check for that to end early.
 */
#include "eventlog/session/EventLogReader.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/system/ThreadPriority.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/LocalTime.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/filter/EventXPath.h"
#include "eventlog/session/EventLogShared.h"
#include "eventlog/texts/EventRowTexts.h"
#include "os/wait/WaitForAny.h"

namespace qv {
namespace {

// One pass of readBatch takes at most 64 batches of 64, so 4,096 events, and starts no further
// batch once 50 ms have gone.
constexpr std::size_t kReaderBatch = 64;
constexpr std::size_t kReaderBatchesPerPass = 64;
constexpr std::int64_t kReaderPassNs = 50'000'000;
constexpr std::size_t kHistoryReserve = 4'096;
// Checked after a whole batch, so with full batches of 64 the search ends at 20,032 events.
constexpr std::uint64_t kTextFilterExamineCap = 20'000;
constexpr std::int64_t kHistoryProgressNs = 250'000'000;
constexpr std::size_t kMessagesPerStep = 32;
constexpr std::int64_t kBusyMessageStepNs = 100'000'000;
constexpr std::int64_t kRateWindowNs = 100'000'000;
// 200 events in a window of at least 100 ms, about 2,000 a second, count as busy.
constexpr std::uint64_t kBusyRateEvents = 200;
constexpr std::int64_t kMaxReconnectWaitMs = 30'000;
constexpr std::int64_t kNsPerMs = 1'000'000;

std::u16string_view eventMarkerText(EventMarkerKind kind) {
  switch (kind) {
    case EventMarkerKind::LogCleared:
      return u"Event log was cleared or reset - record numbers restarted";
    case EventMarkerKind::ResumedWithoutBookmark:
      return u"LIVE resumed without a bookmark - events may be missing here";
    case EventMarkerKind::Reconnected:
      return u"LIVE reconnected - no events missing";
    case EventMarkerKind::MonitoringStopped:
      return u"Monitoring stopped - no new events until it starts again";
    case EventMarkerKind::MonitoringStarted:
      return u"Monitoring started again - from the last event shown, nothing skipped";
    case EventMarkerKind::SkippedAhead:
      return u"LIVE skipped ahead to stay current";
  }
  return u"";
}

EventLogState failureState(const Error& error) {
  return error.kind == ErrorKind::AccessDenied ? EventLogState::AccessDenied : EventLogState::Error;
}

}  // namespace

// `attempt` counts from 0: 1 s, 2 s, 5 s and 10 s, then 30 s for every later one.
std::int64_t retryDelayMs(std::uint32_t attempt) {
  constexpr std::array<std::int64_t, 4> kDelays = {1'000, 2'000, 5'000, 10'000};
  return attempt < kDelays.size() ? kDelays[attempt] : 30'000;
}

// The thread's entry. An exception leaving it would end the process, so it is turned into an Error
// state. `shared` is copied into the reader, not moved, because the handler still needs it.
void EventLogSession::Reader::readerEntry(std::shared_ptr<Shared> shared, EventChannelFactory factory) {
  try {
    Reader reader(shared, std::move(factory));
    reader.readerThreadMain();
  } catch (...) {
    std::lock_guard lock(shared->mutex);
    shared->update.stateChanged = true;
    shared->update.state = EventLogState::Error;
    shared->update.stateText = u"The Event Log reader stopped unexpectedly";
    shared->notify();
  }
}

EventLogSession::Reader::Reader(std::shared_ptr<Shared> shared, EventChannelFactory factory)
    : shared_(std::move(shared)), factory_(std::move(factory)) {}

std::u16string EventLogSession::Reader::describe(const Error& error) const {
  return describeEventLogError(error, &shared_->source);
}

std::u16string EventLogSession::Reader::detailsErrorText(const Error& error) const {
  // Only an event that left the log is said to be gone; any other failure is a read that failed.
  if (error.kind == ErrorKind::NotFound && error.code == kEventNotFoundCode) return describe(error);
  return eventUnreadableText(describe(error));
}

void EventLogSession::Reader::readerThreadMain() {
  sys::enterBelowNormalPriority();
  auto channel =
      factory_
          ? factory_(shared_->source)
          : Result<std::unique_ptr<IEventChannel>>(makeError(ErrorKind::Unsupported, "no event log reader"));
  if (!channel) {
    setState(failureState(channel.error()), describe(channel.error()));
    // Without a channel there is nothing to run: a new generation does not leave this loop, only a
    // stop does.
    for (;;) {
      {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stop) return;
      }
      wait(-1);
    }
  }
  channel_ = std::move(*channel);
  for (;;) {
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->stop) return;
    }
    // run comes back only when its generation is stale, and its subscription and query are closed
    // before the next one begins.
    run(beginGeneration());
    channel_->closeSubscription();
    channel_->closeQuery();
  }
}

// Copies the options and empties the waiting update under one lock, so rows and messages of the
// previous generation cannot mix with those of the new one. Counters that describe a single run
// start again at 0; the others go on.
EventLogSession::Reader::RunOptions EventLogSession::Reader::beginGeneration() {
  RunOptions options;
  std::lock_guard lock(shared_->mutex);
  options.generation = shared_->generation;
  options.filter = shared_->filter;
  options.history = shared_->history;
  options.monitoring = shared_->monitoring;
  // Limits of 0 become 1, so that a run keeps at least one row and formats at least one message.
  options.maxRows = std::max<std::uint64_t>(shared_->maxRows, 1);
  options.messageBudget = std::max<std::uint64_t>(shared_->messageBudget, 1);
  options.skipAheadMs = std::max<std::uint32_t>(shared_->skipAheadMs, 1);
  Shared::Update& update = shared_->update;
  update.rows.clear();
  update.messages.clear();
  update.generation = options.generation;
  update.reset = true;
  EventLogStatistics& counters = shared_->counters;
  counters.skippedEvents = 0;
  counters.skipAheads = 0;
  counters.gaps = 0;
  counters.lagMs = 0;
  counters.maxLagMs = 0;
  counters.behind = false;
  counters.pendingMessages = 0;
  shared_->notify();
  return options;
}

bool EventLogSession::Reader::isStale() {
  std::lock_guard lock(shared_->mutex);
  return shared_->stop || shared_->generation != generation_;
}

// Holds a failed run until new options or a stop arrive. wait may return for other reasons, so the
// check is repeated.
void EventLogSession::Reader::waitUntilStale() {
  while (!isStale()) wait(-1);
}

// Sleeps until the session wakes the reader, the subscription signals or the time is up; a
// negative timeout sets no limit. It also sends a notification that throttling held back, which
// would otherwise stay unsent while the log is quiet.
void EventLogSession::Reader::wait(std::int64_t timeoutMs) {
  std::int64_t deferredDueNs = -1;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->notifyDeferred) deferredDueNs = shared_->lastNotifyNs + kEventNotifyIntervalNs;
  }
  if (deferredDueNs >= 0) {
    // Rounded up so that the wait does not end just before the notification is due: 1,200,000 ns
    // left gives 2 ms.
    const std::int64_t leftMs =
        std::max<std::int64_t>((deferredDueNs - steadyNowNs() + kNsPerMs - 1) / kNsPerMs, 1);
    timeoutMs = timeoutMs < 0 ? leftMs : std::min(timeoutMs, leftMs);
  }
  const std::array<int, 2> handles = {shared_->wake.handle(),
                                      subscribed_ ? channel_->subscriptionEvent() : kNoEventWaitHandle};
  const auto woke = os::waitForAny(handles, timeoutMs);
  if (woke && *woke == 0u) shared_->wake.consume();
  // The mutex was free during the wait, so the deferred flag and its time are read again.
  std::lock_guard lock(shared_->mutex);
  if (shared_->notifyDeferred && steadyNowNs() - shared_->lastNotifyNs >= kEventNotifyIntervalNs)
    shared_->notify();
}

// The update has room for one state: a later one replaces a state the session has not taken yet.
void EventLogSession::Reader::setState(EventLogState state, std::u16string text) {
  std::lock_guard lock(shared_->mutex);
  Shared::Update& update = shared_->update;
  update.stateChanged = true;
  update.state = state;
  update.stateText = std::move(text);
  shared_->notify();
}

// Returns only once the run is stale, so a caller has nothing left to do but return.
void EventLogSession::Reader::failRun(const Error& error) {
  setState(failureState(error), describe(error));
  waitUntilStale();
}

// Carries one generation from its options to its end. It subscribes before it reads the history,
// so events written during that read wait in the subscription instead of being missed; the tracker
// later drops those that the history already brought.
void EventLogSession::Reader::run(const RunOptions& options) {
  generation_ = options.generation;
  rowLimit_ = options.maxRows;
  messageBudget_ = options.messageBudget;
  skipAheadMs_ = options.skipAheadMs;
  tracker_.clear();
  pending_.clear();
  pending_.budget = messageBudget_;
  subscribed_ = false;
  reconnectPending_ = false;
  noLiveDelivery_ = false;
  attempts_ = 0;
  behindSinceNs_ = 0;
  skipRange_.reset();
  gap_.reset();
  visible_.clear();
  other_.clear();
  formatAll_ = false;
  outgoing_.clear();

  lowerText_ = toLowerCopy(options.filter.text);
  // The text filter looks at messages, so with one set the channel formats them while reading
  // instead of leaving them pending.
  channel_->setFormatMessages(!lowerText_.empty());
  since_.reset();
  if (options.history.kind == static_cast<std::uint8_t>(EventHistoryKind::Since))
    since_ = options.history.since;
  const XPathBuild built = buildEventXPath(options.filter, since_, std::nullopt);
  if (!built.error.empty()) {
    setState(EventLogState::Error, u"Filter: " + built.error);
    waitUntilStale();
    return;
  }
  xpath_ = built.xpath;
  // When the query cannot hold the time bound, readHistory compares the times itself.
  timeInQuery_ = built.timeInQuery;

  const bool live = channel_->isLiveChannel();
  if (options.monitoring && live) {
    const Status subscribed = channel_->subscribe(xpath_, false);
    if (subscribed) {
      subscribed_ = true;
    } else {
      const Error& error = subscribed.error();
      // A channel without live delivery still shows its history. A missing log, denied access or
      // an invalid query ends the run, since trying again would not help; any other failure is
      // retried by readerLoop after the history is read.
      if (error.kind == ErrorKind::Unsupported) {
        noLiveDelivery_ = true;
      } else if (error.kind == ErrorKind::NotFound || error.kind == ErrorKind::AccessDenied ||
                 error.kind == ErrorKind::InvalidData) {
        failRun(error);
        return;
      } else {
        onDisconnected(error);
      }
    }
  }
  if (options.history.kind != static_cast<std::uint8_t>(EventHistoryKind::Live) && !readHistory(options))
    return;
  if (isStale()) return;
  if (subscribed_) {
    setState(EventLogState::Live, {});
  } else if (reconnectPending_) {
    // stays Reconnecting
  } else if (!live || (options.monitoring && noLiveDelivery_)) {
    setState(EventLogState::History, noLiveDelivery_
                                         ? u"The system does not deliver this channel's events LIVE"
                                         : channel_->readNotice());
  } else {
    setState(EventLogState::Stopped, {});
  }
  // Holds what this run started with, not the present wish, so readerLoop still notices a switch
  // made during the history read.
  monitoringApplied_ = options.monitoring;
  readerLoop();
}

// Reads newest first until the target, the time bound, the text filter's cap or the log's end is
// reached, then publishes the rows oldest first. False means the run is over, because it failed to
// open the query or became stale.
bool EventLogSession::Reader::readHistory(const RunOptions& options) {
  setState(EventLogState::LoadingHistory, {});
  const std::int64_t startNs = steadyNowNs();
  const Status opened = channel_->query(xpath_, true);
  if (!opened) {
    // failRun waits on the subscription's event too while subscribed_ is set, so the subscription
    // goes first.
    channel_->closeSubscription();
    subscribed_ = false;
    failRun(opened.error());
    return false;
  }
  // With a row limit of 100,000 and the last 1,000 events asked for, the target is 1,000.
  std::uint64_t target = rowLimit_;
  if (options.history.kind == static_cast<std::uint8_t>(EventHistoryKind::Last))
    target = std::min<std::uint64_t>(target, options.history.count);
  std::vector<ChannelEvent> rows;
  rows.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(target, kHistoryReserve)));
  std::vector<ChannelEvent> batch;
  std::uint64_t examined = 0;
  bool capHit = false;
  bool ended = false;
  std::int64_t lastProgressNs = startNs;
  while (rows.size() < target && !ended) {
    if (isStale()) {
      channel_->closeQuery();
      return false;
    }
    batch.clear();
    const auto got = channel_->nextFromQuery(batch, kReaderBatch);
    if (!got) {
      setState(failureState(got.error()), describe(got.error()));
      // Rows read before the failure are kept and published below.
      break;
    }
    if (*got == 0) break;
    for (ChannelEvent& event : batch) {
      ++examined;
      // Events come newest first, so the first one older than the bound means that the rest are
      // older too; `ended` also stops the outer loop.
      if (since_ && !timeInQuery_ && event.row.timeCreated < *since_) {
        ended = true;
        break;
      }
      if (!lowerText_.empty() && !event.matchesText(lowerText_)) continue;
      rows.push_back(std::move(event));
      if (rows.size() >= target) break;
    }
    if (!lowerText_.empty() && examined >= kTextFilterExamineCap) {
      capHit = true;
      break;
    }
    if (steadyNowNs() - lastProgressNs >= kHistoryProgressNs) {
      lastProgressNs = steadyNowNs();
      setState(
          EventLogState::LoadingHistory,
          format(u"{} events{}", formatThousands(rows.size()),
                 lowerText_.empty() ? std::u16string() : format(u" of {} read", formatThousands(examined))));
    }
  }
  channel_->closeQuery();
  std::reverse(rows.begin(), rows.end());
  std::vector<std::pair<std::uint64_t, std::int64_t>> pairs;
  pairs.reserve(rows.size());
  for (const ChannelEvent& event : rows) {
    pairs.emplace_back(event.row.recordId, event.row.timeCreated);
    if (event.row.messagePending()) pending_.add(event.row.recordId);
  }
  // The tracker must know these ids before readBatch classifies its first live event, or events
  // found both here and in the subscription would appear twice.
  tracker_.setHistory(std::move(pairs));
  // Taken now because the next line moves the rows away.
  const std::uint64_t count = rows.size();
  publishRows(std::move(rows));
  {
    std::lock_guard lock(shared_->mutex);
    shared_->counters.historyRows = count;
    shared_->counters.historyMs = static_cast<std::uint64_t>((steadyNowNs() - startNs) / kNsPerMs);
  }
  if (capHit) {
    setState(EventLogState::LoadingHistory,
             format(u"Text filter: searched the newest {} events (each needs its message formatted)",
                    formatThousands(examined)));
  }
  return true;
}

// Each round takes the requests, applies a monitoring switch, renders wanted details, reads live
// events, retries a due reconnect, formats some messages and then waits.
void EventLogSession::Reader::readerLoop() {
  while (!isStale()) {
    bool wantMonitoring = false;
    std::optional<std::uint64_t> detailsId;
    {
      std::lock_guard lock(shared_->mutex);
      wantMonitoring = shared_->monitoring;
      if (shared_->detailsWanted) detailsId = shared_->detailsId;
      shared_->detailsWanted = false;
      // A new list replaces the rest of the old one, while an empty one leaves it to be finished.
      // formatAll_ stays set until nothing is pending.
      if (!shared_->visibleIds.empty()) visible_ = std::move(shared_->visibleIds);
      if (!shared_->otherIds.empty()) other_ = std::move(shared_->otherIds);
      shared_->visibleIds.clear();
      shared_->otherIds.clear();
      formatAll_ = formatAll_ || shared_->formatAll;
      shared_->formatAll = false;
    }
    if (wantMonitoring != monitoringApplied_ && channel_->isLiveChannel()) {
      monitoringApplied_ = wantMonitoring;
      if (wantMonitoring) {
        resubscribe(EventMarkerKind::MonitoringStarted);
      } else {
        channel_->closeSubscription();
        subscribed_ = false;
        // A retry still due would otherwise turn LIVE on again after the user stopped it.
        reconnectPending_ = false;
        addMarker(EventMarkerKind::MonitoringStopped, {}, preciseNow());
        publishRows(std::move(outgoing_));
        outgoing_.clear();
        setState(EventLogState::Stopped, {});
      }
    }
    if (detailsId) {
      // Rendered before the mutex is taken, so the session need not wait for the log.
      auto details = channel_->renderEvent(*detailsId);
      std::lock_guard lock(shared_->mutex);
      Shared::Update& update = shared_->update;
      update.detailsReady = true;
      update.detailsId = *detailsId;
      update.detailsError = details ? std::u16string() : detailsErrorText(details.error());
      update.details = details ? std::move(*details) : EventDetails{};
      shared_->notify();
    }
    const bool busy = subscribed_ && readBatch();
    if (reconnectPending_ && monitoringApplied_ && steadyNowNs() >= nextRetryNs_)
      resubscribe(EventMarkerKind::Reconnected);

    std::int64_t timeoutMs = -1;
    const std::int64_t sinceStepNs = steadyNowNs() - lastMessageStepNs_;
    // While events pour in, messages are formatted at most about every 100 ms. If the last step
    // was 30 ms ago, the wait is 70 ms, or less when the subscription signals.
    if (busy && sinceStepNs < kBusyMessageStepNs) {
      timeoutMs = std::max<std::int64_t>((kBusyMessageStepNs - sinceStepNs) / kNsPerMs, 1);
    } else {
      const bool formatted = collectPositions();
      lastMessageStepNs_ = steadyNowNs();
      // More may be left to format, so the next round follows without a wait and new events are
      // read in between.
      if (formatted || !visible_.empty() || !other_.empty()) timeoutMs = 0;
      if (reconnectPending_ && timeoutMs != 0) {
        timeoutMs = std::clamp<std::int64_t>((nextRetryNs_ - steadyNowNs() + kNsPerMs - 1) / kNsPerMs, 0,
                                             kMaxReconnectWaitMs);
      }
    }
    wait(timeoutMs);
  }
}

// Reads what the subscription has, within the pass limits, and publishes what remains after
// duplicates, old events and text mismatches are dropped. Returns whether the reader is behind or
// the rate is high, which makes readerLoop put off formatting.
bool EventLogSession::Reader::readBatch() {
  const std::int64_t passStartNs = steadyNowNs();
  bool behind = false;
  std::uint64_t read = 0;
  std::uint64_t kept = 0;
  std::int64_t newestTime = 0;
  std::vector<float> latencies;
  std::vector<ChannelEvent> batch;
  for (std::size_t pass = 0; pass < kReaderBatchesPerPass; ++pass) {
    // The limits apply from the second batch on, so every call makes some progress.
    if (pass > 0 && (steadyNowNs() - passStartNs >= kReaderPassNs || isStale())) {
      behind = true;
      break;
    }
    batch.clear();
    const auto got = channel_->nextFromSubscription(batch, kReaderBatch);
    if (!got) {
      onDisconnected(got.error());
      break;
    }
    if (*got == 0) break;
    read += *got;
    for (ChannelEvent& event : batch) {
      const std::uint64_t id = event.row.recordId;
      const std::int64_t time = event.row.timeCreated;
      newestTime = std::max(newestTime, time);
      if (skipRange_) {
        // The new subscription may still bring events that the skip marker already counts. After a
        // skip from 500 to 900, ids 501 to 900 are dropped, and the first id outside ends the
        // check.
        if (id > skipRange_->first && id <= skipRange_->second) continue;
        skipRange_.reset();
      }
      // Classified before the text filter, so that the tracker also sees events the filter drops.
      RecordTracker::Verdict verdict = tracker_.classify(id, time);
      // Where record ids do not form one sequence, a lower id says nothing about a reset or age,
      // so the event counts as new.
      if (!channel_->recordIdsInOneSequence() &&
          (verdict == RecordTracker::Verdict::Reset || verdict == RecordTracker::Verdict::OlderThanHistory))
        verdict = RecordTracker::Verdict::New;
      if (verdict == RecordTracker::Verdict::Duplicate || verdict == RecordTracker::Verdict::OlderThanHistory)
        continue;
      if (gap_) {
        // Closes a gap whose end skipAhead could not learn. With 500 as the last id and 601
        // arriving, the marker covers 501 to 600; with 501 nothing is missing and no marker is
        // added.
        if (id > gap_->start.recordId + 1) addSkippedMarker(*gap_, RecordPoint{id - 1, time});
        gap_.reset();
      }
      if (!lowerText_.empty() && !event.matchesText(lowerText_)) continue;
      if (verdict == RecordTracker::Verdict::Reset) {
        addMarker(EventMarkerKind::LogCleared, {}, time);
        std::lock_guard lock(shared_->mutex);
        ++shared_->counters.gaps;
      }
      // An event stamped at or after the time it was read, as differing clocks can cause, would
      // give no useful latency.
      if (time > 0 && time < event.readTime)
        latencies.push_back(static_cast<float>(event.readTime - time) /
                            static_cast<float>(kTicksPerMillisecond));
      if (event.row.messagePending()) {
        pending_.add(id);
        // Each live event that needs its message earns one background formatting back, up to the
        // full budget, so new events are still formatted after the history has used it up.
        pending_.budget = std::min(pending_.budget + 1, messageBudget_);
      }
      outgoing_.push_back(std::move(event));
      ++kept;
    }
    // A full last batch suggests that more events are waiting.
    if (pass + 1 == kReaderBatchesPerPass && *got == kReaderBatch) behind = true;
  }
  pending_.trim(rowLimit_);
  const std::int64_t lagMs =
      newestTime > 0 ? std::max<std::int64_t>((preciseNow() - newestTime) / kTicksPerMillisecond, 0) : 0;
  {
    std::lock_guard lock(shared_->mutex);
    EventLogStatistics& counters = shared_->counters;
    counters.liveRead += read;
    counters.liveAccepted += kept;
    counters.duplicatesDropped = tracker_.duplicates();
    counters.olderThanHistoryDropped = tracker_.olderThanHistory();
    counters.resets = tracker_.resets();
    for (float ms : latencies) shared_->addLatency(ms);
    counters.lagMs = lagMs;
    counters.maxLagMs = std::max(counters.maxLagMs, lagMs);
    counters.behind = behind;
    counters.pendingMessages = pending_.size();
  }
  publishRows(std::move(outgoing_));
  outgoing_.clear();

  // Marks the start of an unbroken stretch of passes that left events behind; a single pass that
  // catches up ends it.
  if (!behind)
    behindSinceNs_ = 0;
  else if (behindSinceNs_ == 0)
    behindSinceNs_ = passStartNs;
  // A skip needs both a newest event that is too old and a long enough stretch behind. With 10,000
  // ms, a short burst or one late event does not trigger it. The rows read so far are already
  // published, so the skip marker follows them.
  if (subscribed_ && behind && lagMs > skipAheadMs_ && behindSinceNs_ != 0 &&
      steadyNowNs() - behindSinceNs_ >= skipAheadMs_ * kNsPerMs) {
    behindSinceNs_ = 0;
    behind = false;
    skipAhead(lagMs);
  }
  const std::int64_t now = steadyNowNs();
  rateWindowEvents_ += read;
  // The verdict holds until the next window ends, so formatting stays throttled between bursts
  // even when each pass catches up.
  if (now - rateWindowStartNs_ >= kRateWindowNs) {
    rateBusy_ = rateWindowEvents_ >= kBusyRateEvents;
    rateWindowStartNs_ = now;
    rateWindowEvents_ = 0;
  }
  return behind || rateBusy_;
}

// Formats at most 32 messages in one step: first for visible rows, then for other requested ones,
// then from the pending set as the budget allows. Returns false when there was nothing to format,
// which lets readerLoop sleep.
bool EventLogSession::Reader::collectPositions() {
  std::vector<std::uint64_t> chosen;
  // Takes ids from the front of a list and drops those no longer pending or already chosen. What
  // does not fit in this step stays for the next, and requested ids cost no budget.
  const auto take = [&](std::vector<std::uint64_t>& list) {
    std::size_t used = 0;
    for (; used < list.size() && chosen.size() < kMessagesPerStep; ++used) {
      const std::uint64_t id = list[used];
      if (pending_.contains(id) && std::find(chosen.begin(), chosen.end(), id) == chosen.end())
        chosen.push_back(id);
    }
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(used));
  };
  take(visible_);
  take(other_);
  for (std::uint64_t id : pending_.ids()) {
    // formatAll_ lifts the budget but not the limit of a step.
    if (chosen.size() >= kMessagesPerStep || (!formatAll_ && pending_.budget == 0)) break;
    if (std::find(chosen.begin(), chosen.end(), id) != chosen.end()) continue;
    chosen.push_back(id);
    if (!formatAll_) --pending_.budget;
  }
  if (chosen.empty()) {
    if (pending_.empty()) formatAll_ = false;
    return false;
  }
  std::sort(chosen.begin(), chosen.end(), std::greater<>());
  std::vector<EventMessage> messages;
  if (const Status formatted = channel_->formatMessages(chosen, messages); !formatted) {
    // A failed formatting gives each message its cause rather than trying them again: the events are
    // still in the log, they could not be read.
    messages.clear();
    const std::u16string cause = describe(formatted.error());
    for (std::uint64_t id : chosen) messages.push_back(EventMessage{id, {}, 0, false, false, cause});
  }
  // Ids leave the pending set even after a failure; otherwise the next round, which follows at
  // once, would choose them again without end.
  for (std::uint64_t id : chosen) pending_.remove(id);
  if (pending_.empty()) formatAll_ = false;
  const ChannelStatistics channelStatistics = channel_->statistics();
  std::lock_guard lock(shared_->mutex);
  // Messages of an outdated generation must not reach the update of a newer one.
  if (shared_->generation != generation_) return true;
  shared_->counters.messagesFormatted += messages.size();
  shared_->counters.pendingMessages = pending_.size();
  shared_->counters.channel = channelStatistics;
  std::move(messages.begin(), messages.end(), std::back_inserter(shared_->update.messages));
  shared_->notifyThrottled();
  return true;
}

// Continues after the last event delivered. If the log no longer holds that event, it starts from
// the present instead and marks the place as a possible gap. Other failures set the next retry,
// except denied access, which is final for this attempt.
bool EventLogSession::Reader::resubscribe(EventMarkerKind kind) {
  Status subscribed = channel_->subscribe(xpath_, true);
  if (!subscribed && subscribed.error().kind == ErrorKind::NotFound &&
      subscribed.error().code == kEventNotFoundCode) {
    subscribed = channel_->subscribe(xpath_, false);
    if (subscribed) kind = EventMarkerKind::ResumedWithoutBookmark;
  }
  if (!subscribed) {
    const Error& error = subscribed.error();
    if (error.kind == ErrorKind::AccessDenied) {
      reconnectPending_ = false;
      setState(EventLogState::AccessDenied, describe(error));
      return false;
    }
    // onDisconnected has already used the delay for attempt 0, so the failures here go on with 2
    // s, 5 s, 10 s and then 30 s.
    const std::int64_t delayMs = retryDelayMs(++attempts_);
    reconnectPending_ = true;
    nextRetryNs_ = steadyNowNs() + delayMs * kNsPerMs;
    setState(EventLogState::Reconnecting,
             format(u"LIVE disconnected ({}) - next try in {} s", describe(error), delayMs / 1'000));
    return false;
  }
  subscribed_ = true;
  reconnectPending_ = false;
  // The next disconnect starts again with the shortest delay.
  attempts_ = 0;
  if (kind == EventMarkerKind::ResumedWithoutBookmark) {
    {
      std::lock_guard lock(shared_->mutex);
      ++shared_->counters.gaps;
    }
    logToOutput(
        LogCategory::Monitoring,
        u"Event Log: LIVE could not continue after its last event (the log overwrote or cleared it) - "
        u"events may be missing (a gap marker in the tab)",
        eventLogSourceUri(shared_->source));
  }
  addMarker(kind, kind == EventMarkerKind::MonitoringStarted ? u"" : u"after: " + lastDisconnect_,
            preciseNow());
  publishRows(std::move(outgoing_));
  outgoing_.clear();
  setState(EventLogState::Live, {});
  return true;
}

// Closes the subscription and leaves the retry to readerLoop, one second later at the earliest.
// Denied access is not retried.
void EventLogSession::Reader::onDisconnected(const Error& error) {
  channel_->closeSubscription();
  subscribed_ = false;
  if (error.kind == ErrorKind::AccessDenied) {
    setState(EventLogState::AccessDenied, describe(error));
    return;
  }
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->counters.disconnects;
  }
  reconnectPending_ = true;
  attempts_ = 0;
  lastDisconnect_ = describe(error);
  nextRetryNs_ = steadyNowNs() + retryDelayMs(0) * kNsPerMs;
  setState(EventLogState::Reconnecting, u"LIVE disconnected (" + lastDisconnect_ + u") - retrying");
}

// Gives up the backlog and follows the log from the present. It subscribes before asking for the
// newest event, so nothing written between the two calls is lost; skipRange_ then drops what the
// marker already covers.
void EventLogSession::Reader::skipAhead(std::int64_t lagMs) {
  channel_->closeSubscription();
  subscribed_ = false;
  const Status subscribed = channel_->subscribe(xpath_, false);
  if (!subscribed) {
    onDisconnected(subscribed.error());
    return;
  }
  subscribed_ = true;
  const auto last = tracker_.last();
  PendingGap gap{RecordPoint{last ? last->first : 0, last ? last->second : 0}, preciseNow(), lagMs};
  const auto newest = channel_->newestEvent();
  if (newest && newest->has_value() && (*newest)->recordId > gap.start.recordId) {
    const EventRow& row = **newest;
    skipRange_.emplace(gap.start.recordId, row.recordId);
    // Moves the tracker past the skipped events, so that later ones are judged against the newest
    // id, not the last one read.
    tracker_.setLast(row.recordId, row.timeCreated);
    addSkippedMarker(gap, RecordPoint{row.recordId, row.timeCreated});
    publishRows(std::move(outgoing_));
    outgoing_.clear();
  } else {
    // The gap's end is unknown as yet; the next new event in readBatch supplies it.
    gap_ = gap;
  }
  logToOutput(
      LogCategory::Monitoring,
      format(u"Event Log: LIVE fell {:.0f} s behind - continuing from the present (the events between "
             u"stay in the log)",
             static_cast<double>(lagMs) / 1'000.0),
      eventLogSourceUri(shared_->source));
}

void EventLogSession::Reader::addSkippedMarker(const PendingGap& gap, RecordPoint last) {
  // The start was still read, the last was not: from 500 to 900 gives 400 events, records 501 to
  // 900.
  const std::uint64_t skipped = last.recordId - gap.start.recordId;
  const std::int64_t now = preciseNow();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->counters.skippedEvents += skipped;
    ++shared_->counters.skipAheads;
    shared_->counters.lastSkipAheadTime = now;
  }
  const std::u16string detail = format(
      u"{}{} events (records {} to {}, written {} - {}); Varnek was {:.0f} s behind - they are still in the "
      u"journal",
      xpath_ == u"*" ? u"" : u"up to ", formatThousands(skipped), gap.start.recordId + 1, last.recordId,
      gap.start.time != 0 ? formatLocalTimestamp(gap.start.time) : std::u16string(u"?"),
      formatLocalTimestamp(last.time), static_cast<double>(gap.lagMs) / 1'000.0);
  addMarker(EventMarkerKind::SkippedAhead, detail, now);
}

// Only queues the marker in outgoing_; it reaches the session with the next publishRows, in order
// with the events around it.
void EventLogSession::Reader::addMarker(EventMarkerKind kind, std::u16string_view detail, std::int64_t time) {
  ChannelEvent marker;
  marker.row.marker = static_cast<std::uint8_t>(kind);
  marker.row.timeCreated = time;
  marker.row.message = std::u16string(eventMarkerText(kind));
  if (!detail.empty()) marker.row.message += u" · " + std::u16string(detail);
  marker.row.messageLength = cappedEventLength(marker.row.message.size());
  marker.readTime = preciseNow();
  outgoing_.push_back(std::move(marker));
}

// Adds rows to the update that the session has yet to take. If that grows past the row limit, the
// oldest go: 99,000 waiting plus 4,096 new at a limit of 100,000 drops 3,096. Rows of an outdated
// generation are discarded.
void EventLogSession::Reader::publishRows(std::vector<ChannelEvent> rows) {
  const ChannelStatistics channelStatistics = channel_->statistics();
  std::lock_guard lock(shared_->mutex);
  if (shared_->generation != generation_) return;
  std::vector<ChannelEvent>& waiting = shared_->update.rows;
  std::move(rows.begin(), rows.end(), std::back_inserter(waiting));
  if (waiting.size() > rowLimit_) {
    const std::size_t dropped = waiting.size() - static_cast<std::size_t>(rowLimit_);
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(dropped));
    shared_->counters.rowsLeftTab += dropped;
  }
  shared_->counters.peakWaitingRows =
      std::max<std::uint64_t>(shared_->counters.peakWaitingRows, waiting.size());
  shared_->counters.channel = channelStatistics;
  shared_->notifyThrottled();
}

}  // namespace qv
