#pragma once
// Prepared texts kept under a key, at most a given number of them: once full, the one kept longest goes
// for each new one. Emptying a cache of thousands of prepared texts at once costs the frame that does it
// several milliseconds.

#include <QHash>

#include <deque>
#include <utility>

namespace qv {

template <typename Key, typename Value>
class KeptInOrder {
 public:
  explicit KeptInOrder(qsizetype most) : most_(most) {}

  Value* find(const Key& key) {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &*found;
  }
  // Keeps `value` under `key`, in place of what the key held.
  Value& keep(const Key& key, Value value) {
    if (!entries_.contains(key)) {
      while (entries_.size() >= most_ && !order_.empty()) {
        entries_.remove(order_.front());
        order_.pop_front();
      }
      order_.push_back(key);
    }
    return *entries_.insert(key, std::move(value));
  }
  void clear() {
    entries_.clear();
    order_.clear();
  }
  qsizetype size() const { return entries_.size(); }

 private:
  QHash<Key, Value> entries_;
  std::deque<Key> order_;  // the keys as they came
  qsizetype most_;
};

}  // namespace qv
