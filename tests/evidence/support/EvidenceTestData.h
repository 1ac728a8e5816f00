#pragma once
// Inputs and peers of the ZIP and DEFLATE tests: the samples the inflating tests share (random and
// log-like bytes, zlib's raw DEFLATE), and byte sources over memory.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "sources/file/ByteSource.h"
#include "support/inflate/DeflateSamples.h"

namespace qv::test {

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= bytes_.size()) return std::uint64_t{0};
    const auto count = std::min<std::uint64_t>(buffer.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
    return count;
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::uint64_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace qv::test
