/*
 * Groups the calls of each AI client into one open investigation, numbers and counts its events,
 * and mirrors them to a journal when the broker can write. A caller takes an id from
 * findOrStartInvestigation and hands it back in record through the event; an idle timeout, a
 * request for a new one, a user or endAll ends it. One mutex guards the entries and the client
 * map, and the private helpers expect it to be held. Journals of earlier runs come in through
 * LoadState, which has its own mutex, and join the list when maintain next runs. Merging and
 * removing move entries, so an Entry pointer must not be used after either.
 */
#include "ai/trace/InvestigationTraceService.h"

#include <algorithm>

#include "ai/trace/InvestigationIndex.h"
#include "ai/trace/InvestigationJournal.h"
#include "core/base/Format.h"
#include "core/files/PersistenceBroker.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"

namespace qv {
namespace {

// Checked once, at construction: a null broker, an empty folder or a folder that cannot be written
// makes the whole service memory-only for its lifetime.
bool brokerPersists(const std::shared_ptr<PersistenceBroker>& broker) {
  return broker && !broker->folder().empty() && broker->writable();
}

// Reads into a local list and takes the mutex only to publish it, because the cancel check locks
// the same mutex while loadIndex runs.
void runLoad(const std::shared_ptr<InvestigationTraceService::LoadState>& state, bool cancellable) {
  std::vector<InvestigationInfo> records;
  loadIndex(*state->broker, records, [&state, cancellable] {
    // The load inside the constructor has nobody who could cancel it, so it skips the lock.
    if (!cancellable) return false;
    std::lock_guard lock(state->mutex);
    return state->cancelled;
  });
  std::lock_guard lock(state->mutex);
  state->records = std::move(records);
  state->loaded = true;
  state->changed.notify_all();
}

}  // namespace

// Relay process 42 gives "stdio:pid:42". HTTP calls without a session all share one key, and so
// share one open investigation.
std::u16string traceClientKey(const TraceOrigin& origin) {
  if (origin.transport != TraceOrigin::Http) return format(u"stdio:pid:{}", origin.relayPid);
  if (!origin.session.empty()) return u"http:session:" + origin.session;
  return u"http:stateless";
}

std::u16string newInvestigationId(std::int64_t now) {
  return u"inv-" + nextTimeOrderedId(now);
}

// persistent_ is computed from the member broker_, not from the parameter, which has been moved
// from by then; this relies on broker_ being declared before persistent_.
InvestigationTraceService::InvestigationTraceService(Config config, std::shared_ptr<PersistenceBroker> broker,
                                                     TaskExecutor* executor, Clock clock)
    : config_(config),
      broker_(std::move(broker)),
      clock_(std::move(clock)),
      persistent_(brokerPersists(broker_)) {
  // Without a disk there is nothing to load: load_ stays null, which waitForLoad and the
  // destructor check for, and merged_ starts out true.
  if (!persistent_) {
    merged_ = true;
    return;
  }
  load_ = std::make_shared<LoadState>();
  load_->broker = broker_;
  if (executor != nullptr) {
    // The task holds its own reference to the load state and none to the service, so it may
    // outlive the service.
    executor->post(
        [state = load_] {
          runLoad(state, true);
          return false;
        },
        "ai investigation index");
  } else {
    runLoad(load_, false);
  }
}

// Asks a running load to stop but does not wait for it. Open investigations get no end line here;
// endAll writes those.
InvestigationTraceService::~InvestigationTraceService() {
  if (!load_) return;
  std::lock_guard lock(load_->mutex);
  load_->cancelled = true;
}

// Switching off ends nothing: open investigations stay in the list, while findOrStartInvestigation
// returns an empty id and record returns 0.
void InvestigationTraceService::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

bool InvestigationTraceService::isEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

bool InvestigationTraceService::keepsOnDisk() const {
  return persistent_;
}

bool InvestigationTraceService::keepsOnDisk(std::u16string_view id) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = find(id);
  return persistent_ && entry != nullptr && entry->hasJournal;
}

std::uint64_t InvestigationTraceService::eventsNotWritten(std::u16string_view id) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = find(id);
  return entry != nullptr ? entry->unwritten : 0;
}

// Waits for the records only; they appear in the list once a later call runs maintain. It does not
// take mutex_, so other calls go on meanwhile.
void InvestigationTraceService::waitForLoad() {
  if (!load_) return;
  std::unique_lock lock(load_->mutex);
  load_->changed.wait(lock, [this] { return load_->loaded || load_->cancelled; });
}

// A linear search. The pointer is good until entries_ grows, shrinks or is reordered, and the
// caller must hold mutex_.
InvestigationTraceService::Entry* InvestigationTraceService::find(std::u16string_view id) {
  for (Entry& entry : entries_)
    if (entry.info.id == id) return &entry;
  return nullptr;
}

const InvestigationTraceService::Entry* InvestigationTraceService::find(std::u16string_view id) const {
  for (const Entry& entry : entries_)
    if (entry.info.id == id) return &entry;
  return nullptr;
}

// With journals this bounds only the copies in memory, 500 events by default. In memory only,
// nothing else holds the events, so the limit is the smaller of the two totals, 10,000 by default.
std::size_t InvestigationTraceService::keptLimit() const {
  return persistent_ ? config_.keptEvents : std::min(config_.keptEventsTotal, config_.maxEvents);
}

// Reports success without writing when the investigation has no journal. The size grows only after
// a successful write and includes the line feed: a line of 200 bytes adds 201.
Status InvestigationTraceService::appendLine(Entry& entry, const std::string& line) {
  if (!persistent_ || !entry.hasJournal) return ok();
  Status written = broker_->append(investigationJournalName(entry.info.id), line + "\n");
  if (written) entry.info.bytes += line.size() + 1;
  return written;
}

void InvestigationTraceService::removeAt(std::size_t index) {
  Entry& entry = entries_[index];
  // A journal that cannot be deleted comes back at the next start; the list drops it all the same.
  if (entry.hasJournal && persistent_) (void)broker_->remove(investigationJournalName(entry.info.id));
  // The client mapping must go before the entry, since the comparison reads the id out of the
  // entry that the next line destroys.
  std::erase_if(clients_, [&entry](const auto& client) { return client.second == entry.info.id; });
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Does nothing for an investigation that has already ended, so the first reason and time stand. An
// `at` of 0 falls back to the last activity. The entry itself stays in entries_, so callers may
// loop over the list while calling this.
void InvestigationTraceService::endInvestigation(Entry& entry, InvestigationEndReason reason,
                                                 std::int64_t at) {
  if (!entry.info.isOpen()) return;
  entry.info.reason = reason;
  entry.info.ended = at != 0 ? at : entry.info.lastActivity;
  // Without its mapping the client's next call starts a new investigation instead of finding this
  // ended one.
  std::erase_if(clients_, [&entry](const auto& client) { return client.second == entry.info.id; });
  if (persistent_ && entry.hasJournal) {
    (void)appendLine(entry, investigationEndLine(entry.info));
    broker_->closeFile(investigationJournalName(entry.info.id));
    entry.kept.clear();  // the journal holds them
  }
}

// The end is dated to the last activity, not to the moment it is noticed: last used at 10:00 and
// found idle at 11:00, it ended at 10:00.
void InvestigationTraceService::endIdle(std::int64_t now) {
  for (Entry& entry : entries_)
    if (entry.info.isOpen() && now - entry.info.lastActivity > config_.idleTimeout)
      endInvestigation(entry, InvestigationEndReason::idle, entry.info.lastActivity);
}

// Takes the loaded records over once; until the load has finished it returns at once and a later
// call tries again. Lock order is mutex_ first, then the load state's mutex.
void InvestigationTraceService::mergeLoaded() {
  if (merged_ || !load_) return;
  std::vector<InvestigationInfo> records;
  {
    std::lock_guard lock(load_->mutex);
    if (!load_->loaded) return;
    records = std::move(load_->records);
    load_->records.clear();
  }
  merged_ = true;
  std::vector<Entry> loaded;
  for (InvestigationInfo& info : records) {
    // The background load may also have read a journal that this run started; the live entry wins.
    if (find(info.id) != nullptr) continue;
    Entry entry;
    entry.info = std::move(info);
    entry.hasJournal = true;
    // A journal without an end line gets one now, so that it reads as ended from here on.
    if (entry.info.reason == InvestigationEndReason::interrupted &&
        entry.info.ended == entry.info.lastActivity) {
      (void)appendLine(entry, investigationEndLine(entry.info));
      broker_->closeFile(investigationJournalName(entry.info.id));
    }
    loaded.push_back(std::move(entry));
  }
  // Sorted by start and put in front of this run's entries, which keeps the oldest first, the
  // order in which the caps remove them.
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const Entry& a, const Entry& b) { return a.info.started < b.info.started; });
  entries_.insert(entries_.begin(), std::make_move_iterator(loaded.begin()),
                  std::make_move_iterator(loaded.end()));
}

// Merges first, so that the limits below also count the journals of earlier runs.
void InvestigationTraceService::maintain(std::int64_t now) {
  mergeLoaded();
  // Walks backwards because removeAt shifts the later entries down; the indexes still to visit
  // stay valid.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    const InvestigationInfo& info = entries_[i].info;
    if (!info.isOpen() && now - std::max(info.ended, info.lastActivity) > config_.retention) removeAt(i);
  }
  std::uint64_t bytes = 0;
  for (const Entry& entry : entries_) bytes += entry.info.bytes;
  // Open investigations are never removed, so the caps may stay exceeded while they fill them.
  for (std::size_t i = 0; i < entries_.size();) {
    if (bytes <= config_.maxBytes && entries_.size() <= config_.maxInvestigations) break;
    if (entries_[i].info.isOpen()) {
      ++i;
      continue;
    }
    // The index stays put after a removal, as the next entry has moved into it. Subtracting no
    // more than what is left keeps the unsigned total from wrapping.
    bytes -= std::min(bytes, entries_[i].info.bytes);
    removeAt(i);
  }
}

std::u16string InvestigationTraceService::findOrStartInvestigation(const TraceOrigin& origin, bool startNew,
                                                                   std::u16string_view title) {
  std::lock_guard lock(mutex_);
  if (!enabled_) return {};
  const std::int64_t now = clock_();
  const std::u16string client = traceClientKey(origin);
  if (const auto mapped = clients_.find(client); mapped != clients_.end()) {
    // A copy, because ending the investigation erases the map element that holds this id.
    const std::u16string currentId = mapped->second;
    if (Entry* current = find(currentId)) {
      if (startNew) {
        // One that has seen no event, not even a dropped one, is removed with its journal instead
        // of being left in the list as an empty investigation.
        if (current->info.events > 0 || current->info.dropped > 0) {
          endInvestigation(*current, InvestigationEndReason::startedNew, now);
        } else {
          clients_.erase(client);
          removeAt(static_cast<std::size_t>(current - entries_.data()));
        }
      } else if (now - current->info.lastActivity <= config_.idleTimeout) {
        // A clock that was set back does not move the last activity back. A gap of exactly the
        // idle timeout still continues the investigation.
        current->info.lastActivity = std::max(current->info.lastActivity, now);
        return currentId;
      } else {
        endInvestigation(*current, InvestigationEndReason::idle, current->info.lastActivity);
      }
    }
  }
  // Other clients' idle investigations end here too, before maintain below, which can remove only
  // ended ones.
  endIdle(now);

  std::u16string id = newInvestigationId(now);
  for (std::int64_t step = 1; find(id) != nullptr; ++step) id = newInvestigationId(now + step);
  Entry entry;
  entry.info.id = id;
  entry.info.title = std::u16string(title);
  entry.info.started = now;
  entry.info.lastActivity = now;
  entry.info.origin = origin;
  // The header must be the journal's first line, so it is written before the id is returned and
  // any event can be recorded under it.
  if (persistent_) {
    const std::string header = writeInvestigationHeader(entry.info);
    if (Status written = broker_->append(investigationJournalName(id), header + "\n"); written) {
      entry.hasJournal = true;
      entry.info.bytes = header.size() + 1;
    } else {
      appLogError(LogCategory::Application,
                  u"The AI investigation's journal could not be written: " + errorText(written.error()),
                  investigationJournalName(id));
      // A journal whose first line could not be written (a full disk) is not left behind empty: the
      // investigation is kept in memory, and says so.
      (void)broker_->remove(investigationJournalName(id));
    }
  }
  clients_[client] = id;
  entries_.push_back(std::move(entry));
  // The new investigation is open, so the caps cannot remove it, however full the list is.
  maintain(now);
  return id;
}

// Only looks up the mapping: an investigation past its idle timeout is still returned until
// another call ends it.
std::u16string InvestigationTraceService::currentInvestigationId(const TraceOrigin& origin) const {
  std::lock_guard lock(mutex_);
  const auto mapped = clients_.find(traceClientKey(origin));
  return mapped == clients_.end() ? std::u16string() : mapped->second;
}

std::uint64_t InvestigationTraceService::record(TraceEvent event) {
  std::lock_guard lock(mutex_);
  if (!enabled_) return 0;
  Entry* entry = find(event.investigationId);
  if (entry == nullptr) return 0;
  InvestigationInfo& info = entry->info;
  // Late events of an ended investigation and those past the limit are only counted. With a limit
  // of 20,000, event 20,000 is kept and the next one is dropped.
  if (!info.isOpen() || info.events >= config_.maxEvents) {
    ++info.dropped;
    return 0;
  }
  // Numbers start at 1, which leaves 0 free to mean "not kept".
  event.seq = ++info.events;
  event.origin = info.origin;
  // The first policy that is not empty stands for the whole investigation.
  if (info.accessPolicy.empty()) info.accessPolicy = event.accessPolicy;
  if (event.status == TraceStatus::denied) ++info.denied;
  if (event.status == TraceStatus::failed) ++info.failed;
  info.lastActivity = std::max({info.lastActivity, event.started, event.finished});
  // The journal keeps whole lines only: an event it could not take is counted, and said once in the log.
  if (Status written = appendLine(*entry, investigationEventLine(event)); !written && entry->unwritten++ == 0)
    appLogError(LogCategory::Application,
                u"The AI investigation's journal could not take an event: " + errorText(written.error()) +
                    u" - it holds none of those it could not take",
                investigationJournalName(info.id));

  const std::uint64_t seq = event.seq;
  entry->kept.push_back(std::move(event));
  // The oldest events leave memory first. Only a memory-only service counts them as dropped, since
  // there they are gone for good.
  while (entry->kept.size() > keptLimit()) {
    entry->kept.pop_front();
    if (!persistent_) ++info.dropped;
  }

  std::size_t total = 0;
  for (const Entry& each : entries_) total += each.kept.size();
  // Over the total, ended investigations give up their events, oldest first: with a journal only
  // the copies in memory go, without one the whole entry goes. Open ones are passed over, so the
  // total may stay above the limit.
  for (std::size_t i = 0; i < entries_.size() && total > config_.keptEventsTotal;) {
    Entry& each = entries_[i];
    if (each.info.isOpen() || each.kept.empty()) {
      ++i;
      continue;
    }
    total -= each.kept.size();
    if (each.hasJournal) {
      each.kept.clear();
      ++i;
    } else {
      removeAt(i);
    }
  }
  return seq;
}

void InvestigationTraceService::endInvestigation(std::u16string_view id) {
  std::lock_guard lock(mutex_);
  const std::int64_t now = clock_();
  if (Entry* entry = find(id)) endInvestigation(*entry, InvestigationEndReason::endedByUser, now);
  maintain(now);
}

std::optional<InvestigationInfo> InvestigationTraceService::investigation(std::u16string_view id) {
  std::lock_guard lock(mutex_);
  // Runs before find, because merging or removing would invalidate the pointer. Idle
  // investigations are not ended here, unlike in investigations().
  maintain(clock_());
  if (const Entry* entry = find(id)) return entry->info;
  return std::nullopt;
}

std::vector<InvestigationInfo> InvestigationTraceService::investigations() {
  std::lock_guard lock(mutex_);
  const std::int64_t now = clock_();
  endIdle(now);
  maintain(now);
  std::vector<InvestigationInfo> copies;
  copies.reserve(entries_.size());
  // Copied from the back, so that the stable sort lists the later added of two equal starts first.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) copies.push_back(entry->info);
  std::stable_sort(copies.begin(), copies.end(), [](const InvestigationInfo& a, const InvestigationInfo& b) {
    return a.started > b.started;
  });
  return copies;
}

// Reads memory only: an investigation with a journal gives nothing here once it has ended, while
// forEachEvent still reads its journal. With 500 kept and a count of 20, the first 480 are
// skipped.
std::vector<TraceEvent> InvestigationTraceService::recentEvents(std::u16string_view id,
                                                                std::size_t count) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = find(id);
  if (entry == nullptr) return {};
  const std::size_t skip = entry->kept.size() > count ? entry->kept.size() - count : 0;
  return {entry->kept.begin() + static_cast<std::ptrdiff_t>(skip), entry->kept.end()};
}

bool InvestigationTraceService::forEachEvent(std::u16string_view id, const TraceEventVisitor& visitor) {
  std::unique_lock lock(mutex_);
  maintain(clock_());
  const Entry* entry = find(id);
  if (entry == nullptr) return false;
  if (!entry->hasJournal || !persistent_) {
    // Iterates over a copy with the lock released, so the visitor may call the service and a slow
    // visitor does not block recording.
    const std::deque<TraceEvent> kept = entry->kept;
    lock.unlock();
    for (const TraceEvent& event : kept)
      if (!visitor(event)) break;
    return true;
  }
  // Journals are only ever appended to, so they are read without the lock.
  const std::u16string name = investigationJournalName(entry->info.id);
  // Name and origin are copied under the lock, as another thread may move or remove the entry
  // afterwards. Event lines do not store the origin, so it is put back into each event read.
  const TraceOrigin origin = entry->info.origin;
  lock.unlock();
  const Status read = broker_->forEachLine(name, [&](std::string_view text) {
    auto parsed = parseInvestigationLine(text);
    InvestigationLine* line = parsed ? &*parsed : nullptr;
    // Header, end and unreadable lines are skipped; they do not stop the reading.
    if (line == nullptr || line->kind != InvestigationLine::Kind::event) return true;
    line->event.origin = origin;
    return visitor(line->event);
  });
  return read.hasValue();
}

void InvestigationTraceService::endAll() {
  std::lock_guard lock(mutex_);
  const std::int64_t now = clock_();
  for (Entry& entry : entries_) endInvestigation(entry, InvestigationEndReason::varnekClosed, now);
  // Comes after the loop, which still appends end lines. Memory-only services may have no broker
  // at all.
  if (broker_) broker_->closeAll();
}

}  // namespace qv
