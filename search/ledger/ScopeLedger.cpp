/*
 * Records the progress of a search under one mutex, in two separate lists. A source's target
 * normally goes from in scope to started to finished, while matches are added on the way;
 * finishUnfinished then closes what is left. Things that never became a source go to the capped
 * entry list instead.
 */
#include "search/ledger/ScopeLedger.h"

#include <utility>

namespace qv {

// Takes no lock itself: callers already hold the mutex, which is not recursive. The pointer is
// good only under that same lock, since a later resize can move the targets. Touching source 4 in
// an empty ledger creates targets 0 to 4, and 0 to 3 stay out of scope until marked.
ScopeTarget* ScopeLedger::touch(std::int32_t source) {
  if (source < 0) return nullptr;
  const auto index = static_cast<std::size_t>(source);
  if (targets_.size() <= index) targets_.resize(index + 1);
  return &targets_[index];
}

void ScopeLedger::setScopeKind(ScopeKind kind) {
  std::lock_guard lock(mutex_);
  scopeKind_ = kind;
}

ScopeKind ScopeLedger::scopeKind() const {
  std::lock_guard lock(mutex_);
  return scopeKind_;
}

void ScopeLedger::markInScope(std::int32_t source) {
  std::lock_guard lock(mutex_);
  if (ScopeTarget* t = touch(source)) t->inScope = true;
}

void ScopeLedger::markStarted(std::int32_t source) {
  std::lock_guard lock(mutex_);
  if (ScopeTarget* t = touch(source)) {
    // Set here too, so that finishUnfinished does not pass over a source that was started without
    // being registered first.
    t->inScope = true;
    t->started = true;
  }
}

// Does not put the source in scope; a zero count returns before a target is created.
void ScopeLedger::addMatches(std::int32_t source, std::uint64_t count) {
  if (count == 0) return;
  std::lock_guard lock(mutex_);
  if (ScopeTarget* t = touch(source)) t->matches += count;
}

// A repeated call replaces the outcome and reason but leaves the match count alone.
void ScopeLedger::finishTarget(std::int32_t source, bool searched, std::u16string_view reason) {
  std::lock_guard lock(mutex_);
  ScopeTarget* t = touch(source);
  if (!t) return;
  t->inScope = true;
  t->started = true;
  t->finished = true;
  t->outcome = searched ? ScopeOutcome::searched : ScopeOutcome::incomplete;
  t->reason = std::u16string(reason);
}

void ScopeLedger::setFileHistoryInfo(std::int32_t source, std::u16string_view series,
                                     std::uint32_t generation, std::u16string_view rotationKey,
                                     bool current) {
  std::lock_guard lock(mutex_);
  ScopeTarget* t = touch(source);
  if (!t) return;
  t->series = std::u16string(series);
  t->generation = generation;
  t->rotationKey = std::u16string(rotationKey);
  t->current = current;
}

void ScopeLedger::finishUnfinished(std::u16string_view startedReason, std::u16string_view unreadReason) {
  std::lock_guard lock(mutex_);
  for (ScopeTarget& t : targets_) {
    // Skips the gaps touch filled in and keeps outcomes already recorded, so a second call changes
    // nothing for the targets closed by the first.
    if (!t.inScope || t.finished) continue;
    t.finished = true;
    t.outcome = t.started ? ScopeOutcome::incomplete : ScopeOutcome::notRead;
    t.reason = std::u16string(t.started ? startedReason : unreadReason);
  }
}

void ScopeLedger::add(ScopeEntry entry) {
  std::lock_guard lock(mutex_);
  // The first 20,000 entries are kept and later ones only counted, so the kept and dropped counts
  // together give the number of calls.
  if (entries_.size() < kMaxEntries) {
    entries_.push_back(std::move(entry));
  } else {
    ++dropped_;
  }
}

std::vector<ScopeTarget> ScopeLedger::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

std::vector<ScopeEntry> ScopeLedger::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

// Unlike touch, a lookup past the end does not extend the list.
std::optional<ScopeTarget> ScopeLedger::target(std::int32_t source) const {
  std::lock_guard lock(mutex_);
  if (source < 0 || static_cast<std::size_t>(source) >= targets_.size()) return std::nullopt;
  return targets_[static_cast<std::size_t>(source)];
}

// Entries are only ever appended, so an index below an earlier entryCount stays valid although the
// two calls lock separately.
std::optional<ScopeEntry> ScopeLedger::entry(std::size_t index) const {
  std::lock_guard lock(mutex_);
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index];
}

std::size_t ScopeLedger::entryCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::uint64_t ScopeLedger::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace qv
