#pragma once
// The rows of one event-log document: the newest events and marker rows, up to a row limit and a byte
// limit, in arrival order, with the provider names they use. The window thread changes them under the
// exclusive lock (the session's poll); views, searches and exports read them under the shared lock and
// keep sequence numbers, never indices, between two locked sections, since eviction shifts indices.
//
// Rows are addressed by index (0 = the oldest held), by sequence number (never repeated in the
// store's life) and by record id (findEventRow).

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "eventlog/channel/EventMessage.h"
#include "eventlog/channel/EventRow.h"
#include "eventlog/rows/EventProviderTable.h"

namespace qv {

inline constexpr std::uint64_t kDefaultEventMaxRows = 100'000;
inline constexpr std::uint64_t kDefaultEventMaxBytes = 64ull << 20;

class EventRowsShared {
 public:
  EventRowsShared(std::uint64_t maxRowsLimit = kDefaultEventMaxRows,
                  std::uint64_t maxBytesLimit = kDefaultEventMaxBytes);

  mutable std::shared_mutex lock;
  // The limits; eviction keeps at least one row whatever they say.
  std::uint64_t maxRows;
  std::uint64_t maxBytes;
  EventProviderTable providers;
  std::atomic<std::uint64_t> generation{0};  // written by poll; readers notice a reset without the lock
  std::atomic<bool> closing{false};          // set when the session goes

  std::uint64_t count() const { return count_; }
  std::uint64_t nextSequence() const { return nextSequence_; }
  std::uint64_t firstSequence() const { return nextSequence_ - count_; }
  std::uint64_t evictedTotal() const { return evicted_; }
  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t pendingMessages() const { return pending_; }
  // Where the current run of rising record ids began.
  std::uint64_t runStartSequence() const { return runStart_; }

  const EventRow& row(std::uint64_t index) const { return *slots_[slotIndex(index)]; }
  EventRow& row(std::uint64_t index) { return *slots_[slotIndex(index)]; }
  std::optional<std::uint64_t> slotOf(std::uint64_t sequence) const;

  // Each returns the rows it evicted.
  std::uint64_t append(EventRow row);
  std::uint64_t evict();
  std::uint64_t applyMessage(std::uint64_t index, const EventMessage& message);
  // Drops every row; the numbering goes on.
  void clear();

  // For a search over the rows: from `start`, forward up to `high` or backward down to `low`, the
  // record ids of event rows whose message is pending (at most 128 ids, at most 4,096 rows looked at).
  void collectPendingAhead(std::uint64_t start, bool forward, std::uint64_t low, std::uint64_t high,
                           std::vector<std::uint64_t>& ids) const;

 private:
  std::size_t slotIndex(std::uint64_t index) const {
    return static_cast<std::size_t>((head_ + index) & (slots_.size() - 1));
  }
  void dropOldest();
  void grow();

  // Rows never move once stored: appending copies no texts.
  std::vector<std::unique_ptr<EventRow>> slots_;
  std::uint64_t head_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t nextSequence_ = 0;
  std::uint64_t evicted_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t pending_ = 0;
  std::uint64_t lastRecordId_ = 0;
  std::uint64_t runStart_ = 0;
};

// The index of the event row with `recordId`: by bisection within the current run of rising ids,
// linearly (newest first) before it. Marker rows are never found.
std::optional<std::uint64_t> findEventRow(const EventRowsShared& rows, std::uint64_t recordId);

}  // namespace qv
