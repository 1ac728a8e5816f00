#pragma once
// Where and when a followed document grew: a ring of samples from which the status strip computes the
// data rate. Its storage doubles from 64 samples up to the capacity; when full, the oldest is overwritten.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

struct GrowthSample {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::int64_t time = 0;  // 100-ns ticks, UTC
};

class GrowthHistory {
 public:
  static constexpr std::size_t kInitialSamples = 64;
  // Growth that continues the newest sample within this many ticks (1 ms) extends it.
  static constexpr std::int64_t kMergeTicks = 10'000;

  // At least 2 samples.
  explicit GrowthHistory(std::uint64_t capacity);

  void add(std::uint64_t from, std::uint64_t to, std::int64_t time);
  // Forgets the samples; the storage stays.
  void clear();

  std::size_t size() const { return count_; }
  std::uint64_t capacity() const { return capacity_; }
  // Oldest first; i below size().
  const GrowthSample& at(std::size_t i) const;
  // When the byte at `position` arrived; none for bytes that were there before the history began.
  std::optional<std::int64_t> observedAt(std::uint64_t position) const;
  std::uint64_t memoryBytes() const { return samples_.capacity() * sizeof(GrowthSample); }

 private:
  GrowthSample& newest();

  std::uint64_t capacity_;
  std::vector<GrowthSample> samples_;
  std::size_t start_ = 0;
  std::size_t count_ = 0;
};

}  // namespace qv
