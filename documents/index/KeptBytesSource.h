#pragma once
// Bytes of a file kept in memory at their own offsets, for reading lines that the file no longer holds
// (a copy-and-truncate rotation took them). Bytes before the first kept byte read as zeros, so that a
// block cache can read the block that holds it; its readers start at a kept line and never read them.

#include <cstdint>
#include <span>
#include <vector>

#include "sources/file/ByteSource.h"

namespace qv {

class KeptBytesSource final : public ByteSource {
 public:
  KeptBytesSource(std::uint64_t base, std::vector<std::uint8_t> bytes)
      : base_(base), bytes_(std::move(bytes)) {}

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  bool readsConcurrently() const override { return true; }

  std::uint64_t base() const { return base_; }
  std::uint64_t end() const { return base_ + bytes_.size(); }

 private:
  std::uint64_t base_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace qv
