#pragma once
// A source whose first bytes were read already (the sample of a small file): reads within them are
// served from that copy, the rest from the source, so that a file probed whole is not read twice.

#include <cstdint>
#include <memory>
#include <span>

#include "sources/file/ByteSource.h"

namespace qv {

class HeldPrefixSource final : public ByteSource {
 public:
  // `prefix` lies in `bytes` and holds the source's bytes from offset 0.
  HeldPrefixSource(std::unique_ptr<std::uint8_t[]> bytes, std::span<const std::uint8_t> prefix,
                   ByteSource& source);
  HeldPrefixSource(std::unique_ptr<std::uint8_t[]> bytes, std::span<const std::uint8_t> prefix,
                   std::unique_ptr<ByteSource> source);

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  // The copy is only read: the source alone decides.
  bool readsConcurrently() const override { return source_.readsConcurrently(); }
  // Within the prefix only: the rest is the source's to read.
  std::span<const std::uint8_t> heldBytes(std::uint64_t offset, std::uint64_t length) const override;

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::span<const std::uint8_t> prefix_;
  std::unique_ptr<ByteSource> owned_;
  ByteSource& source_;
};

}  // namespace qv
