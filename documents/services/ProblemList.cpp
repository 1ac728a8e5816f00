/*
 * Keeps one entry per key, in order of first arrival, and counts changes so that a reader can
 * notice them.
 */
#include "documents/services/ProblemList.h"

#include <algorithm>

namespace qv::app {

void ProblemList::add(ProblemEntry entry, std::int64_t time) {
  if (dismissedKeys_.contains(entry.key)) return;
  ++changes_;
  auto known = std::find_if(entries_.begin(), entries_.end(),
                            [&](const ProblemEntry& e) { return e.key == entry.key; });
  // A repeat keeps its id, firstSeen and place in the list.
  if (known != entries_.end()) {
    known->title = std::move(entry.title);
    known->detail = std::move(entry.detail);
    known->lastSeen = time;
    ++known->occurrences;
    return;
  }
  entry.id = nextId_++;
  entry.firstSeen = time;
  entry.lastSeen = time;
  entry.occurrences = 1;
  entries_.push_back(std::move(entry));
  // The 501st entry pushes out the oldest; if that key comes again, it gets a new id.
  while (entries_.size() > kCapacity) {
    entries_.erase(entries_.begin());
    ++dropped_;
  }
}

bool ProblemList::dismiss(std::uint64_t id) {
  auto found =
      std::find_if(entries_.begin(), entries_.end(), [id](const ProblemEntry& e) { return e.id == id; });
  if (found == entries_.end()) return false;
  // The key is copied before the erase, which invalidates `found`.
  if (dismissedKeys_.size() < kCapacity) dismissedKeys_.insert(found->key);
  entries_.erase(found);
  ++changes_;
  return true;
}

}  // namespace qv::app
