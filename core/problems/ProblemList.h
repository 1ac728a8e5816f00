#pragma once
// The problems the window shows now, in the order of their first report. Whoever reports a problem
// withdraws it again by the same key once its cause is gone; a key the user dismissed stays refused
// until then, so a dismissed problem only comes back after it was resolved and happened again.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/problems/Problem.h"

namespace qv {

class ProblemList {
 public:
  static constexpr std::size_t kDefaultCapacity = 500;

  explicit ProblemList(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // Adds the entry or refreshes the one with its key, stamped `now` (UTC ticks). The id of the entry,
  // 0 when the key is dismissed (nothing changes then).
  std::uint64_t add(Problem problem, std::int64_t now);
  // Removes the entry with exactly this key and forgets its dismissal; whether anything changed.
  bool remove(std::u16string_view key);
  // Removes every entry and dismissal whose key begins with the prefix; the number of entries removed.
  std::size_t removeByPrefix(std::u16string_view prefix);
  // The user dismissed the entry: it goes, and its key is refused until it is removed. False when there
  // is no such entry.
  bool dismiss(std::uint64_t id);

  const std::vector<Problem>& entries() const { return entries_; }
  const Problem* find(std::u16string_view key) const;
  bool contains(std::u16string_view key) const { return find(key) != nullptr; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t errorCount() const;
  std::size_t warningCount() const { return entries_.size() - errorCount(); }
  bool isDismissed(std::u16string_view key) const;
  // Grows by one on every change; views compare it to notice changes.
  std::uint64_t changes() const { return changes_; }
  // Entries removed because the list was full.
  std::uint64_t dropped() const { return dropped_; }
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::vector<Problem> entries_;
  std::set<std::u16string, std::less<>> dismissedKeys_;
  std::uint64_t nextId_ = 1;
  std::uint64_t changes_ = 0;
  std::uint64_t dropped_ = 0;
};

// The entries as the Problems view lists them: errors before warnings, within a severity the latest
// report first; ties keep the order of first report.
std::vector<Problem> problemsInViewOrder(const std::vector<Problem>& entries);

}  // namespace qv
