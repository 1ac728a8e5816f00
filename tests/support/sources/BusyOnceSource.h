#pragma once
// A source busy as an archive entry is: the first read at each offset answers ShareBusy with the
// context given (every reader in use, or the decoding still on its way), and the read asked again is
// served by the source it wraps.

#include <cstdint>
#include <memory>
#include <set>

#include "sources/file/ByteSource.h"

namespace qv::test {

class BusyOnceSource : public ByteSource {
 public:
  BusyOnceSource(std::unique_ptr<ByteSource> bytes, const char* context)
      : bytes_(std::move(bytes)), context_(context) {}

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (refused_.insert(offset).second) return makeError(ErrorKind::ShareBusy, context_);
    return bytes_->readAt(offset, buffer);
  }

  std::size_t refusals() const { return refused_.size(); }

 private:
  std::unique_ptr<ByteSource> bytes_;
  const char* context_;
  std::set<std::uint64_t> refused_;
};

}  // namespace qv::test
