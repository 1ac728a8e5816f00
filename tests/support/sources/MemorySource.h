#pragma once
// Byte sources held in memory for the tests of readers: one over a string that may grow or shrink
// while it is read, and one that makes its bytes up from a pattern so that huge inputs take no memory.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "sources/file/ByteSource.h"

namespace qv::test {

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  bool readsConcurrently() const override { return true; }  // under the lock
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    std::lock_guard lock(mutex_);
    ++reads_;
    lastReadOffset_ = offset;
    if (offset + buffer.size() > failFrom_ && buffer.size() > 0) {
      return makeError(ErrorKind::IoError, "MemorySource: read failed");
    }
    if (offset >= bytes_.size()) return std::uint64_t{0};
    const std::size_t n = std::min<std::size_t>(buffer.size(), bytes_.size() - offset);
    std::memcpy(buffer.data(), bytes_.data() + offset, n);
    return std::uint64_t{n};
  }

  void append(std::string_view more) {
    std::lock_guard lock(mutex_);
    bytes_.append(more);
  }
  // Every later read that reaches `offset` or beyond fails, as a failing disk would.
  void failReadsFrom(std::uint64_t offset) {
    std::lock_guard lock(mutex_);
    failFrom_ = offset;
  }
  void truncate(std::size_t size) {
    std::lock_guard lock(mutex_);
    bytes_.resize(std::min(size, bytes_.size()));
  }
  std::uint64_t size() const {
    std::lock_guard lock(mutex_);
    return bytes_.size();
  }
  std::string bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  std::uint64_t reads() const { return reads_; }
  std::uint64_t lastReadOffset() const { return lastReadOffset_; }

 private:
  mutable std::mutex mutex_;
  std::string bytes_;
  std::uint64_t reads_ = 0;
  std::uint64_t lastReadOffset_ = 0;
  std::uint64_t failFrom_ = UINT64_MAX;
};

// `size` bytes, byte i being byteAt(i); records the largest single read and the bytes read in all.
class PatternSource : public ByteSource {
 public:
  PatternSource(std::uint64_t size, std::function<std::uint8_t(std::uint64_t)> byteAt)
      : size_(size), byteAt_(std::move(byteAt)) {}

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= size_) return std::uint64_t{0};
    const std::uint64_t n = std::min<std::uint64_t>(buffer.size(), size_ - offset);
    for (std::uint64_t i = 0; i < n; ++i) buffer[i] = byteAt_(offset + i);
    largestRead_ = std::max(largestRead_, n);
    bytesRead_ += n;
    return n;
  }
  std::uint64_t largestRead() const { return largestRead_; }
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  std::uint64_t size_;
  std::function<std::uint8_t(std::uint64_t)> byteAt_;
  std::uint64_t largestRead_ = 0;
  std::uint64_t bytesRead_ = 0;
};

inline std::span<const std::uint8_t> asBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace qv::test
