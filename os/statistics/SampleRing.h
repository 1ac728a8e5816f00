#pragma once
// A fixed ring of the last samples of one figure, for the small history graphs. It allocates only
// when made; each ring belongs to one window and is used on its thread.

#include <cstddef>
#include <vector>

namespace qv {

class SampleRing {
 public:
  explicit SampleRing(std::size_t capacity) : slots_(capacity) {}

  // A ring without slots ignores pushes.
  void push(double value);
  // The i-th held sample, oldest first; 0 past the held ones.
  double at(std::size_t i) const;
  // The largest held sample, at least 0.
  double maximum() const;

  std::size_t capacity() const { return slots_.size(); }
  std::size_t size() const { return held_; }

 private:
  std::vector<double> slots_;
  std::size_t next_ = 0;
  std::size_t held_ = 0;
};

}  // namespace qv
