/*
 * Keeps rows in a ring of reusable slots that doubles when full. A new row goes in at the end,
 * then the oldest rows leave until both limits hold. Sequence numbers follow from nextSequence_
 * and count_, while runStart_ marks where record ids last began to rise, which lets findEventRow
 * bisect. The byte and pending totals are kept up with every change of a row, so a message may
 * only be replaced through applyMessage.
 */
#include "eventlog/rows/EventRowsShared.h"

#include <algorithm>

namespace qv {
namespace {

// slotIndex masks with size - 1, so the slot count must stay a power of two; grow doubles it.
constexpr std::size_t kFirstEventSlots = 8;
constexpr std::uint64_t kPendingAheadRows = 4'096;
constexpr std::size_t kPendingAheadIds = 128;

// Counts the text's capacity, not its length, at two bytes a unit: a capacity of 100 gives 296.
// Callers shrink the text first.
std::uint64_t eventRowBytes(const EventRow& row) {
  return 2 * static_cast<std::uint64_t>(row.message.capacity()) + 96;
}

}  // namespace

EventRowsShared::EventRowsShared(std::uint64_t maxRowsLimit, std::uint64_t maxBytesLimit)
    : maxRows(maxRowsLimit), maxBytes(maxBytesLimit), slots_(kFirstEventSlots) {}

std::optional<std::uint64_t> EventRowsShared::slotOf(std::uint64_t sequence) const {
  if (sequence < firstSequence() || sequence >= nextSequence_) return std::nullopt;
  return sequence - firstSequence();
}

std::uint64_t EventRowsShared::append(EventRow row) {
  row.message.shrink_to_fit();
  // A marker takes the id of the event before it, so ids never fall within a run and bisection can
  // cross markers.
  if (!row.isEvent()) {
    row.recordId = lastRecordId_;
  } else {
    // An id that does not rise starts a new run: after 500, an event with id 1 moves runStart_ to
    // its own sequence.
    if (count_ == 0 || lastRecordId_ >= row.recordId) runStart_ = nextSequence_;
    lastRecordId_ = row.recordId;
  }
  row.sequence = nextSequence_++;
  bytes_ += eventRowBytes(row);
  if (row.messagePending()) ++pending_;
  if (count_ == slots_.size()) grow();
  std::unique_ptr<EventRow>& slot = slots_[slotIndex(count_)];
  // A slot left by a dropped row keeps its EventRow, which is assigned anew instead of allocated.
  if (slot)
    *slot = std::move(row);
  else
    slot = std::make_unique<EventRow>(std::move(row));
  ++count_;
  return evict();
}

std::uint64_t EventRowsShared::evict() {
  std::uint64_t dropped = 0;
  // The newest row stays even when it alone is over the byte limit.
  while (count_ > 1 && (count_ > maxRows || bytes_ > maxBytes)) {
    dropOldest();
    ++dropped;
  }
  return dropped;
}

void EventRowsShared::dropOldest() {
  EventRow& oldest = row(0);
  bytes_ -= std::min(bytes_, eventRowBytes(oldest));
  if (oldest.messagePending()) --pending_;
  std::u16string().swap(oldest.message);  // the slot is reused; its text's memory is not
  ++evicted_;
  head_ = (head_ + 1) & (slots_.size() - 1);
  if (--count_ == 0) head_ = 0;
}

// Called only when the ring is full, so every slot holds a row. With 8 slots and head_ 3, slot 3
// moves to 0 and slot 2 to 7.
void EventRowsShared::grow() {
  std::vector<std::unique_ptr<EventRow>> larger(slots_.size() * 2);
  for (std::size_t i = 0; i < slots_.size(); ++i) larger[i] = std::move(slots_[slotIndex(i)]);
  slots_ = std::move(larger);
  head_ = 0;
}

// The longer text may push the store over its byte limit, so this can evict rows, even the target;
// indices held by the caller are then out of date.
std::uint64_t EventRowsShared::applyMessage(std::uint64_t index, const EventMessage& message) {
  if (index >= count_) return 0;
  EventRow& target = row(index);
  const std::uint64_t before = eventRowBytes(target);
  if (target.messagePending()) --pending_;
  target.message.assign(message.error.empty() ? message.message : message.error, 0, kMaxEventMessageUnits);
  target.message.shrink_to_fit();
  target.flags &= static_cast<std::uint8_t>(
      ~(kEventMessageFallback | kEventMessagePending | kEventMessageUnavailable | kEventMessageUnreadable));
  if (message.fallback) target.flags |= kEventMessageFallback;
  if (message.missing) target.flags |= kEventMessageUnavailable;
  if (!message.error.empty()) target.flags |= kEventMessageUnreadable;
  target.messageLength = std::max(message.fullLength, cappedEventLength(target.message.size()));
  bytes_ = bytes_ - std::min(bytes_, before) + eventRowBytes(target);
  return evict();
}

void EventRowsShared::clear() {
  for (std::uint64_t i = 0; i < count_; ++i) std::u16string().swap(row(i).message);
  head_ = 0;
  count_ = 0;
  evicted_ = 0;
  bytes_ = 0;
  pending_ = 0;
  lastRecordId_ = 0;
  // The numbering goes on, so the next row appended begins the new run.
  runStart_ = nextSequence_;
}

void EventRowsShared::collectPendingAhead(std::uint64_t start, bool forward, std::uint64_t low,
                                          std::uint64_t high, std::vector<std::uint64_t>& ids) const {
  ids.clear();
  std::uint64_t sequence = start;
  for (std::uint64_t examined = 0; examined < kPendingAheadRows && ids.size() < kPendingAheadIds;
       ++examined) {
    if (forward ? sequence > high : sequence < low) break;
    const auto index = slotOf(sequence);
    if (!index) break;
    const EventRow& candidate = row(*index);
    if (candidate.isEvent() && candidate.messagePending()) ids.push_back(candidate.recordId);
    // Stops before the unsigned sequence would wrap below 0.
    if (!forward && sequence == 0) break;
    forward ? ++sequence : --sequence;
  }
}

namespace {

std::optional<std::uint64_t> findEventRowBefore(const EventRowsShared& rows, std::uint64_t end,
                                                std::uint64_t recordId) {
  for (std::uint64_t i = end; i > 0; --i) {
    const EventRow& candidate = rows.row(i - 1);
    if (candidate.isEvent() && candidate.recordId == recordId) return i - 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> findEventRow(const EventRowsShared& rows, std::uint64_t recordId) {
  const std::uint64_t count = rows.count();
  // With rows held, no slot for the run's start means its first row was evicted, so every held row
  // belongs to the run and bisection starts at 0.
  const std::uint64_t runStart = rows.slotOf(rows.runStartSequence()).value_or(0);
  if (runStart >= count || recordId < rows.row(runStart).recordId)
    return findEventRowBefore(rows, std::min(count, runStart), recordId);
  std::uint64_t low = runStart;
  std::uint64_t high = count;
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (rows.row(middle).recordId < recordId)
      low = middle + 1;
    else
      high = middle;
  }
  // Bisection ends at the first row with this id, which may be a marker that borrowed it, so
  // markers are stepped over.
  for (; low < count && rows.row(low).recordId == recordId; ++low)
    if (rows.row(low).isEvent()) return low;
  // Before a log reset the ids may run above the new run's first one: an old row with an id the new
  // run has not reached yet lies only there.
  return findEventRowBefore(rows, runStart, recordId);
}

}  // namespace qv
