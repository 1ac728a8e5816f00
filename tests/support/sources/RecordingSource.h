#pragma once
// A byte source over shared bytes that remembers the offset of every read, for tests that check which
// parts of a file a reader touched. Duplicates share the bytes and the record of reads.

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sources/file/ByteSource.h"

namespace qv::test {

class RecordingSource : public ByteSource {
 public:
  struct Shared {
    std::string bytes;
    std::mutex mutex;
    std::vector<std::uint64_t> readOffsets;
    std::uint64_t bytesRead = 0;
  };

  explicit RecordingSource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  static std::shared_ptr<Shared> over(std::string bytes) {
    auto shared = std::make_shared<Shared>();
    shared->bytes = std::move(bytes);
    return shared;
  }

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    std::lock_guard lock(shared_->mutex);
    shared_->readOffsets.push_back(offset);
    if (offset >= shared_->bytes.size()) return std::uint64_t{0};
    const std::size_t n = std::min<std::size_t>(buffer.size(), shared_->bytes.size() - offset);
    std::memcpy(buffer.data(), shared_->bytes.data() + offset, n);
    shared_->bytesRead += n;
    return std::uint64_t{n};
  }

  static std::vector<std::uint64_t> takeReads(Shared& shared) {
    std::lock_guard lock(shared.mutex);
    return std::exchange(shared.readOffsets, {});
  }

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace qv::test
