#pragma once
// Writes a ZIP archive to an export sink: members stored or deflated, UTF-8 safe names, no encryption,
// comment, extra fields or ZIP64 (so neither the archive nor a member reaches 4 GiB). After any failure
// the archive is abandoned by its owner: its bytes so far are not a readable archive.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/Result.h"
#include "evidence/zip/ZipEntryInfo.h"
#include "evidence/zip/ZipNames.h"

namespace qv {

class DeflateEncoder;
class ExportSink;

inline constexpr std::size_t kMaxZipEntries = 10'000;

class ZipWriter {
 public:
  // Every member carries the DOS time and date of `localTicks` (100-ns ticks since 1601, local time).
  ZipWriter(ExportSink& sink, std::int64_t localTicks);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // A streamed member: deflated as it is written, sizes and CRC-32 in a data descriptor after it.
  Status beginEntry(std::string_view name);
  Status write(std::span<const std::uint8_t> bytes);
  Result<ZipEntryInfo> endEntry();
  // A whole member in one step: deflated when that is strictly shorter, else stored.
  Result<ZipEntryInfo> addEntry(std::string_view name, std::span<const std::uint8_t> bytes);
  // The central directory and the end record; the archive's total size.
  Result<std::uint64_t> finish();

  const std::vector<ZipEntryInfo>& entries() const { return written_; }
  std::uint64_t bytesWritten() const { return offset_; }

 private:
  // One encoder serves every member in turn, so small members cost no fresh tables each.
  DeflateEncoder& encoder();
  Status checkNewEntry(std::string_view name) const;
  Status put(std::span<const std::uint8_t> bytes);
  Status putLocalHeader(const ZipEntryInfo& entry);
  Status putCompressed();

  ExportSink& sink_;
  DosDateTime stamp_;
  std::uint64_t offset_ = 0;
  std::vector<ZipEntryInfo> written_;
  std::unordered_set<std::string> names_;
  std::unique_ptr<DeflateEncoder> encoder_;
  ZipEntryInfo open_;
  std::uint32_t runningCrc_ = 0;
  std::vector<std::uint8_t> buffer_;
  bool entryOpen_ = false;
  bool finished_ = false;
};

}  // namespace qv
