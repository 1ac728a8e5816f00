#pragma once
// A fuzz input's bytes as the byte source a block cache reads, in place.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/base/Result.h"
#include "sources/file/ByteSource.h"

class FuzzBufferSource : public qv::ByteSource {
 public:
  FuzzBufferSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  qv::Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= size_) return std::uint64_t{0};
    const std::size_t n = std::min<std::size_t>(buffer.size(), size_ - offset);
    std::memcpy(buffer.data(), data_ + offset, n);
    return std::uint64_t{n};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};
