#pragma once
// Tells LIVE events apart from what the history already delivered: the subscription opens before the
// history is read, so an event written meanwhile arrives twice; and record ids that start again lower
// mean the log was cleared.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

class RecordTracker {
 public:
  enum class Verdict : std::uint8_t { New, Duplicate, OlderThanHistory, Reset };

  // The (record id, creation time) pairs of the rows the history delivered.
  void setHistory(std::vector<std::pair<std::uint64_t, std::int64_t>> pairs);
  Verdict classify(std::uint64_t recordId, std::int64_t time);
  void clear();

  // The last new or reset record, which LIVE goes on from.
  std::optional<std::pair<std::uint64_t, std::int64_t>> last() const { return last_; }
  void setLast(std::uint64_t recordId, std::int64_t time) { last_.emplace(recordId, time); }
  std::uint64_t duplicates() const { return duplicates_; }
  std::uint64_t olderThanHistory() const { return older_; }
  std::uint64_t resets() const { return resets_; }

 private:
  Verdict classifyAgainstHistory(std::uint64_t recordId, std::int64_t time);

  std::vector<std::pair<std::uint64_t, std::int64_t>> history_;  // sorted by record id
  bool liveMetHistory_ = false;
  std::optional<std::pair<std::uint64_t, std::int64_t>> last_;
  std::uint64_t duplicates_ = 0;
  std::uint64_t older_ = 0;
  std::uint64_t resets_ = 0;
};

}  // namespace qv
