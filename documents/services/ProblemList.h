#pragma once
// The model of the Problems view: the problems the program met, oldest first, each once by its key,
// and the keys the user dismissed so that they do not come back.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qv::app {

struct ProblemEntry {
  std::uint64_t id = 0;  // unique within the list
  std::u16string key;    // identifies the problem
  std::u16string title;
  std::u16string detail;
  std::int64_t firstSeen = 0;
  std::int64_t lastSeen = 0;
  std::uint64_t occurrences = 0;
};

class ProblemList {
 public:
  static constexpr std::uint64_t kCapacity = 500;

  // A dismissed key is ignored; a known key updates its entry; a new one is appended and the oldest
  // entries beyond the capacity are dropped.
  void add(ProblemEntry entry, std::int64_t time);
  // Removes the entry and remembers its key (while fewer than kCapacity keys are remembered).
  bool dismiss(std::uint64_t id);

  const std::vector<ProblemEntry>& entries() const { return entries_; }
  const std::set<std::u16string>& dismissedKeys() const { return dismissedKeys_; }
  std::uint64_t changes() const { return changes_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  std::vector<ProblemEntry> entries_;
  std::set<std::u16string> dismissedKeys_;
  std::uint64_t nextId_ = 1;
  std::uint64_t changes_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace qv::app
