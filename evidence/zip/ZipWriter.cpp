/*
 * Builds a ZIP archive front to back on a sink it only appends to: each member's header and data
 * first, then a directory made from the entries kept in memory. A member arrives whole through
 * addEntry(), or through beginEntry(), write() calls and endEntry(); finish() comes last. All
 * output goes through put(), which alone advances offset_, so recorded offsets match what the sink
 * accepted. Both routes share one encoder, and entryOpen_ keeps their members from interleaving.
 */
#include "evidence/zip/ZipWriter.h"

#include <string>

#include "core/export/ExportSink.h"
#include "evidence/deflate/DeflateEncoder.h"
#include "evidence/zip/Crc32.h"

namespace qv {
namespace {

constexpr std::uint64_t kMaxZipBytes = 0xFFFF'FFFFu;
constexpr std::uint16_t kStreamedFlags = 0x0808;  // sizes in a data descriptor; UTF-8 name
constexpr std::uint16_t kWholeFlags = 0x0800;
constexpr std::uint16_t kVersion = 20;

// Little-endian fields of the archive's records.
class Record {
 public:
  Record& u16(std::uint32_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
  }
  // Low half first: 0x04034B50 goes out as 50 4B 03 04. Bits above 31 are dropped, so callers keep
  // values within kMaxZipBytes.
  Record& u32(std::uint64_t value) {
    u16(static_cast<std::uint32_t>(value & 0xFFFF));
    return u16(static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
  }
  Record& text(std::string_view name) {
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    return *this;
  }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

ZipWriter::ZipWriter(ExportSink& sink, std::int64_t localTicks)
    : sink_(sink), stamp_(dosDateTime(localTicks)) {}

// Defined here because the header only forward-declares DeflateEncoder, and unique_ptr needs the
// complete type to delete it.
ZipWriter::~ZipWriter() = default;

// Runs before a new member writes anything, so a refused name leaves the archive as it was and the
// caller can go on with another.
Status ZipWriter::checkNewEntry(std::string_view name) const {
  if (entryOpen_ || finished_) return makeError(ErrorKind::Internal, "zip: entry order");
  if (!isSafeZipEntryName(name)) return makeError(ErrorKind::InvalidArgument, "zip: entry name");
  // The limit of 10,000 also keeps the count within the 16-bit fields of the end record.
  if (written_.size() >= kMaxZipEntries) return makeError(ErrorKind::LimitExceeded, "zip: too many entries");
  // A set, not a walk over the entries written: ten thousand members made the walk quadratic.
  if (names_.count(std::string(name)) != 0)
    return makeError(ErrorKind::InvalidArgument, "zip: duplicate entry name");
  return ok();
}

DeflateEncoder& ZipWriter::encoder() {
  if (!encoder_) encoder_ = std::make_unique<DeflateEncoder>();
  return *encoder_;
}

Status ZipWriter::put(std::span<const std::uint8_t> bytes) {
  // Checked before the sink sees a byte; the limit is the largest value a 32-bit offset field
  // holds.
  if (offset_ + bytes.size() > kMaxZipBytes) {
    return makeError(ErrorKind::LimitExceeded, "zip: the archive would exceed 4 GiB");
  }
  if (bytes.empty()) return ok();
  auto written = sink_.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) return written;
  // Advances only after the sink has accepted the bytes, since later headers take their position
  // from it.
  offset_ += bytes.size();
  return ok();
}

// Takes 30 bytes plus the name. For a streamed member it goes out before the CRC-32 and sizes are
// known; the descriptor and the directory carry them instead.
Status ZipWriter::putLocalHeader(const ZipEntryInfo& entry) {
  Record header;
  header.u32(0x04034B50)
      .u16(kVersion)
      .u16(entry.flags)
      .u16(entry.deflated ? 8 : 0)
      .u16(entry.dosTime)
      .u16(entry.dosDate)
      .u32(entry.crc32)
      .u32(entry.compressedSize)
      .u32(entry.uncompressedSize)
      .u16(static_cast<std::uint32_t>(entry.name.size()))
      .u16(0)
      .text(entry.name);
  return put(header.bytes());
}

Status ZipWriter::beginEntry(std::string_view name) {
  if (auto checked = checkNewEntry(name); !checked) return checked;
  open_ = ZipEntryInfo{};
  open_.name = std::string(name);
  open_.deflated = true;
  open_.flags = kStreamedFlags;
  open_.dosTime = stamp_.time;
  open_.dosDate = stamp_.date;
  // Taken before the header moves offset_. A first member named "a.txt" gets a header offset of 0
  // and a data offset of 35.
  open_.localHeaderOffset = offset_;
  if (auto header = putLocalHeader(open_); !header) return header;
  open_.dataOffset = offset_;
  runningCrc_ = 0;
  // The encoder may have served an earlier member, so its state must be cleared first. This call
  // also creates it, which lets write() and endEntry() use encoder_ directly.
  encoder().reset();
  entryOpen_ = true;
  return ok();
}

Status ZipWriter::putCompressed() {
  open_.compressedSize += buffer_.size();
  auto written = put(buffer_);
  buffer_.clear();
  return written;
}

Status ZipWriter::write(std::span<const std::uint8_t> bytes) {
  if (!entryOpen_) return makeError(ErrorKind::Internal, "zip: no entry is open");
  // Tested before the CRC and the size change, so a refused chunk leaves both untouched.
  if (open_.uncompressedSize + bytes.size() > kMaxZipBytes) {
    return makeError(ErrorKind::LimitExceeded, "zip: an entry would exceed 4 GiB");
  }
  runningCrc_ = crc32Update(runningCrc_, bytes);
  open_.uncompressedSize += bytes.size();
  encoder_->feed(bytes, buffer_);
  return putCompressed();
}

Result<ZipEntryInfo> ZipWriter::endEntry() {
  if (!entryOpen_) return makeError(ErrorKind::Internal, "zip: no entry is open");
  // Flushes what the encoder still holds; the compressed size is final only after this, so the
  // descriptor must follow it.
  encoder_->finish(buffer_);
  if (auto last = putCompressed(); !last) return last.error();
  open_.crc32 = runningCrc_;
  Record descriptor;
  descriptor.u32(0x08074B50).u32(open_.crc32).u32(open_.compressedSize).u32(open_.uncompressedSize);
  if (auto written = put(descriptor.bytes()); !written) return written.error();
  entryOpen_ = false;
  names_.insert(open_.name);
  written_.push_back(open_);
  return open_;
}

Result<ZipEntryInfo> ZipWriter::addEntry(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (auto checked = checkNewEntry(name); !checked) return checked.error();
  if (bytes.size() > kMaxZipBytes)
    return makeError(ErrorKind::LimitExceeded, "zip: an entry would exceed 4 GiB");
  ZipEntryInfo entry;
  entry.name = std::string(name);
  entry.flags = kWholeFlags;
  entry.dosTime = stamp_.time;
  entry.dosDate = stamp_.date;
  entry.crc32 = crc32Update(0, bytes);
  entry.uncompressedSize = bytes.size();
  std::vector<std::uint8_t> deflated;
  deflated.reserve(bytes.size() + 16);
  encoder().reset();
  encoder().feed(bytes, deflated);
  encoder().finish(deflated);
  // A tie is stored: 100 bytes that deflate to 100 stay raw, 99 would be kept deflated. An empty
  // member is stored too, as nothing is shorter than 0 bytes.
  entry.deflated = deflated.size() < bytes.size();
  const std::span<const std::uint8_t> data = entry.deflated ? std::span<const std::uint8_t>(deflated) : bytes;
  entry.compressedSize = data.size();
  entry.localHeaderOffset = offset_;
  if (auto header = putLocalHeader(entry); !header) return header.error();
  entry.dataOffset = offset_;
  if (auto written = put(data); !written) return written.error();
  names_.insert(entry.name);
  written_.push_back(entry);
  return entry;
}

Result<std::uint64_t> ZipWriter::finish() {
  if (entryOpen_ || finished_) return makeError(ErrorKind::Internal, "zip: finish");
  const std::uint64_t directoryOffset = offset_;
  Record directory;
  for (const auto& entry : written_) {
    directory.u32(0x02014B50)
        .u16(kVersion)
        .u16(kVersion)
        .u16(entry.flags)
        .u16(entry.deflated ? 8 : 0)
        .u16(entry.dosTime)
        .u16(entry.dosDate)
        .u32(entry.crc32)
        .u32(entry.compressedSize)
        .u32(entry.uncompressedSize)
        .u16(static_cast<std::uint32_t>(entry.name.size()))
        .u16(0)
        .u16(0)
        .u16(0)
        .u16(0)
        .u32(0)
        .u32(entry.localHeaderOffset)
        .text(entry.name);
  }
  if (auto written = put(directory.bytes()); !written) return written.error();
  // The directory is already written, so offset_ has moved past it by exactly its length. With no
  // members this is 0 and the archive is the 22-byte end record alone.
  const std::uint64_t directorySize = offset_ - directoryOffset;
  Record end;
  end.u32(0x06054B50)
      .u16(0)
      .u16(0)
      .u16(static_cast<std::uint32_t>(written_.size()))
      .u16(static_cast<std::uint32_t>(written_.size()))
      .u32(directorySize)
      .u32(directoryOffset)
      .u16(0);
  if (auto written = put(end.bytes()); !written) return written.error();
  finished_ = true;
  return offset_;
}

}  // namespace qv
