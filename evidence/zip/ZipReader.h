#pragma once
// Reads the ZIP archives ZipWriter writes (and what other tools write in the same narrow form) from any
// byte source, and streams members back with their size and CRC-32 checked. Anything else is refused
// with a sentence that names the defect.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "evidence/zip/ZipEntryInfo.h"

namespace qv {

class ByteSource;

using ZipConsumer = std::function<Status(std::span<const std::uint8_t>)>;

class ZipReader {
 public:
  // Checks the structure: a defect is refused with its sentence, caused by invalid data ("zip"); a
  // failure of the source itself is the cause unchanged, without a sentence. The source must outlive
  // the reader.
  static Checked<ZipReader> open(ByteSource& source, std::uint64_t size);

  const std::vector<ZipEntryInfo>& entries() const { return entries_; }
  std::optional<ZipEntryInfo> find(std::string_view name) const;

  // Streams the member's bytes to `consumer`; refuses a member declared larger than `maxBytes` before
  // reading any of it, and checks size and CRC-32 at the end.
  Status read(const ZipEntryInfo& entry, const ZipConsumer& consumer, std::uint64_t maxBytes) const;
  Result<std::vector<std::uint8_t>> readAll(const ZipEntryInfo& entry, std::uint64_t maxBytes) const;

 private:
  ZipReader(ByteSource& source, std::uint64_t size) : source_(&source), size_(size) {}
  Status readExact(std::uint64_t offset, std::span<std::uint8_t> buffer) const;
  Status readStored(const ZipEntryInfo& entry, const ZipConsumer& consumer) const;
  Status readDeflated(const ZipEntryInfo& entry, const ZipConsumer& consumer) const;
  // The sentence of the first defect, empty when the structure holds.
  Result<std::string> load();
  Result<std::string> loadDirectory(std::span<const std::uint8_t> directory, std::uint64_t count);
  Result<std::string> resolveLocalHeaders();

  ByteSource* source_;
  std::uint64_t size_ = 0;
  std::uint64_t directoryOffset_ = 0;
  std::vector<ZipEntryInfo> entries_;
};

}  // namespace qv
