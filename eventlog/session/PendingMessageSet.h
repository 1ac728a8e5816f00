#pragma once
// The record ids of rows that still lack their message, newest first, with the budget of messages the
// reader may format in the background without being asked.

#include <cstdint>
#include <functional>
#include <set>

namespace qv {

class PendingMessageSet {
 public:
  using Ids = std::set<std::uint64_t, std::greater<>>;

  void add(std::uint64_t recordId) { ids_.insert(recordId); }
  bool contains(std::uint64_t recordId) const { return ids_.count(recordId) != 0; }
  void remove(std::uint64_t recordId) { ids_.erase(recordId); }
  // Never more than `limit` ids: the lowest go first.
  void trim(std::uint64_t limit);
  void clear() { ids_.clear(); }
  bool empty() const { return ids_.empty(); }
  std::uint64_t size() const { return ids_.size(); }
  const Ids& ids() const { return ids_; }

  std::uint64_t budget = 0;

 private:
  Ids ids_;
};

}  // namespace qv
