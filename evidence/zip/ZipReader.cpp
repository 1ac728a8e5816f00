/*
 * Opens a ZIP archive by working backwards: the end record at the tail gives the central
 * directory, whose records give the entries, and each entry's local header then gives the place of
 * its data. These steps must run in that order, because the directory's offset bounds the later
 * checks and the data offsets are filled in last. While loading, a non-empty string is a defect in
 * the archive and an error is a failure of the source. Members are then streamed, stored or
 * inflated, through one wrapper that counts the bytes and sums their CRC-32.
 */
#include "evidence/zip/ZipReader.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <fmt/format.h>

#include "core/text/utf/Utf.h"
#include "evidence/zip/Crc32.h"
#include "evidence/zip/ZipNames.h"
#include "evidence/zip/ZipWriter.h"
#include "sources/file/ByteSource.h"
#include "sources/inflateengine/Inflate.h"

namespace qv {
namespace {

constexpr std::uint64_t kEndRecordBytes = 22;
// The archive comment after the end record has a 16-bit length, so the record starts at most
// 65,557 bytes before the end of the file.
constexpr std::uint64_t kLongestTail = kEndRecordBytes + 0xFFFF;
constexpr std::uint64_t kMaxArchiveBytes = 0xFFFF'FFFFu;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kStoredPiece = 65536;
constexpr std::size_t kInflateInput = 65536;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;

constexpr const char* kEndedEarly = "zip: the archive ended early";

// Reads a little-endian value without a range check: the caller must know that the bytes are
// there. The bytes 50 4B 03 04 read through u32At give 0x04034B50.
std::uint16_t u16At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(u16At(bytes, at)) |
         (static_cast<std::uint32_t>(u16At(bytes, at + 2)) << 16);
}

// The view points into `bytes` and is valid only as long as that buffer.
std::string_view nameAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
  return {reinterpret_cast<const char*>(bytes.data() + at), length};
}

}  // namespace

Checked<ZipReader> ZipReader::open(ByteSource& source, std::uint64_t size) {
  ZipReader reader(source, size);
  auto defect = reader.load();
  if (!defect) return Refusal{{}, defect.error()};
  if (!defect->empty()) return Refusal{asciiToUtf16(*defect), makeError(ErrorKind::InvalidData, "zip")};
  return reader;
}

// Fills the whole buffer or fails. The source may return fewer bytes than asked, so the loop goes
// on from where it stopped; zero bytes before the buffer is full means the file is now shorter
// than the size given to open.
Status ZipReader::readExact(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
  while (!buffer.empty()) {
    auto got = source_->readAt(offset, buffer);
    if (!got) return got.error();
    if (*got == 0) return makeError(ErrorKind::FileChanged, kEndedEarly);
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(*got, buffer.size()));
    buffer = buffer.subspan(step);
    offset += step;
  }
  return ok();
}

Result<std::string> ZipReader::load() {
  if (size_ < kEndRecordBytes) return std::string("the file is too short to be a ZIP archive");
  if (size_ > kMaxArchiveBytes) {
    return std::string("the archive is larger than 4 GiB (ZIP64 is not used by evidence packages)");
  }
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(std::min(size_, kLongestTail)));
  const std::uint64_t tailOffset = size_ - tail.size();
  if (auto read = readExact(tailOffset, tail); !read) return read.error();

  std::optional<std::size_t> end;
  // Searches from the last place where a whole record fits down to 0; for a 22-byte file that is
  // the single position 0. The signature alone is not enough, as the same four bytes may occur in
  // data or in the comment: the comment length at byte 20 must also end exactly at the end of the
  // file.
  for (std::size_t at = tail.size() - kEndRecordBytes + 1; at-- > 0;) {
    if (u32At(tail, at) == kEndSignature && at + kEndRecordBytes + u16At(tail, at + 20) == tail.size()) {
      end = at;
      break;
    }
  }
  if (!end) return std::string("no ZIP end record (not a ZIP archive, or damaged)");
  const std::span<const std::uint8_t> record = std::span(tail).subspan(*end, kEndRecordBytes);
  const std::uint16_t entriesHere = u16At(record, 8);
  const std::uint16_t entriesTotal = u16At(record, 10);
  if (u16At(record, 4) != 0 || u16At(record, 6) != 0 || entriesHere != entriesTotal) {
    return std::string("a multi-part ZIP archive");
  }
  if (entriesTotal > kMaxZipEntries) return fmt::format("more than {} entries", kMaxZipEntries);
  const std::uint64_t directorySize = u32At(record, 12);
  directoryOffset_ = u32At(record, 16);
  // The directory must end where the end record begins. This also keeps the allocation below
  // within the archive's own size, whatever the size field claims. The sum is made in 64 bits, so
  // two large 32-bit fields cannot wrap.
  if (directoryOffset_ + directorySize != tailOffset + *end) {
    return std::string("the central directory is not where the end record says");
  }
  std::vector<std::uint8_t> directory(static_cast<std::size_t>(directorySize));
  if (auto read = readExact(directoryOffset_, directory); !read) return read.error();
  auto defect = loadDirectory(directory, entriesTotal);
  if (!defect || !defect->empty()) return defect;
  return resolveLocalHeaders();
}

// Walks exactly `count` records, each starting where the last one ended, and appends an entry for
// each. Data offsets stay 0 until resolveLocalHeaders has run.
Result<std::string> ZipReader::loadDirectory(std::span<const std::uint8_t> directory, std::uint64_t count) {
  // Holds views into `directory`, which stays put during the walk. Views of the names in
  // `entries_` could dangle when that vector grows.
  std::unordered_set<std::string_view> seen;
  std::size_t at = 0;
  for (std::uint64_t n = 0; n < count; ++n) {
    // `at` never passes the end, so the subtraction cannot wrap. The fixed part must be there
    // before the length fields in it are read.
    if (directory.size() - at < kCentralHeaderBytes || u32At(directory, at) != kCentralSignature) {
      return std::string("a damaged central directory");
    }
    const std::size_t nameLength = u16At(directory, at + 28);
    // Name, extra field and comment follow the fixed part: a 10-byte name, no extra field and a
    // 4-byte comment make 46 + 10 + 0 + 4 = 60 bytes.
    const std::size_t recordLength =
        kCentralHeaderBytes + nameLength + u16At(directory, at + 30) + u16At(directory, at + 32);
    if (directory.size() - at < recordLength) return std::string("a damaged central directory");
    ZipEntryInfo entry;
    entry.flags = u16At(directory, at + 8);
    const std::uint16_t method = u16At(directory, at + 10);
    if ((entry.flags & 1u) != 0) return std::string("an encrypted entry");
    if (method != 0 && method != 8) {
      return fmt::format("an entry compressed with method {} (only stored and deflate are read)", method);
    }
    if (u16At(directory, at + 34) != 0) return std::string("a multi-part ZIP archive");
    const std::string_view name = nameAt(directory, at + kCentralHeaderBytes, nameLength);
    if (!isSafeZipEntryName(name)) return std::string("an entry name that is not a safe relative path");
    if (!seen.insert(name).second) return std::string("two entries with the same name");
    entry.deflated = method == 8;
    entry.dosTime = u16At(directory, at + 12);
    entry.dosDate = u16At(directory, at + 14);
    entry.crc32 = u32At(directory, at + 16);
    entry.compressedSize = u32At(directory, at + 20);
    entry.uncompressedSize = u32At(directory, at + 24);
    // readStored goes by the compressed size and read checks the count against the uncompressed
    // one, so for a stored entry they must agree.
    if (!entry.deflated && entry.compressedSize != entry.uncompressedSize) {
      return std::string("a stored entry whose sizes differ");
    }
    entry.localHeaderOffset = u32At(directory, at + 42);
    entry.name = std::string(name);
    entries_.push_back(std::move(entry));
    at += recordLength;
  }
  // Bytes left over mean that the end record's count and the directory disagree.
  if (at != directory.size()) return std::string("unexpected bytes in the central directory");
  return std::string();
}

// Finds where each entry's data starts and checks that everything lies before the central
// directory. Name and method must agree with the central record; sizes and CRC-32 are taken from
// the central record alone.
Result<std::string> ZipReader::resolveLocalHeaders() {
  const std::string mismatch = "a local header that does not match the central directory";
  for (auto& entry : entries_) {
    if (entry.localHeaderOffset + kLocalHeaderBytes > directoryOffset_)
      return std::string("an entry outside the archive");
    std::array<std::uint8_t, kLocalHeaderBytes> header{};
    if (auto read = readExact(entry.localHeaderOffset, header); !read) return read.error();
    if (u32At(header, 0) != kLocalSignature) return std::string("a damaged local header");
    const std::size_t nameLength = u16At(header, 26);
    // The local extra field has its own length, which may differ from the central one, so the
    // data's start is known only from here. A header at 100 with an 8-byte name and no extra field
    // puts the data at 138.
    const std::uint64_t dataOffset =
        entry.localHeaderOffset + kLocalHeaderBytes + nameLength + u16At(header, 28);
    if (nameLength != entry.name.size() || dataOffset > directoryOffset_) return mismatch;
    std::string localName(nameLength, '\0');
    if (auto read = readExact(entry.localHeaderOffset + kLocalHeaderBytes,
                              std::span(reinterpret_cast<std::uint8_t*>(localName.data()), nameLength));
        !read) {
      return read.error();
    }
    if (localName != entry.name || u16At(header, 8) != (entry.deflated ? 8 : 0)) return mismatch;
    entry.dataOffset = dataOffset;
    if (dataOffset + entry.compressedSize > directoryOffset_)
      return std::string("an entry's data outside the archive");
  }
  // The pointers stay valid because `entries_` is not changed any more. Sorting them leaves the
  // entries themselves in directory order.
  std::vector<const ZipEntryInfo*> byOffset;
  byOffset.reserve(entries_.size());
  for (const auto& entry : entries_) byOffset.push_back(&entry);
  std::sort(byOffset.begin(), byOffset.end(), [](const ZipEntryInfo* a, const ZipEntryInfo* b) {
    return a->localHeaderOffset < b->localHeaderOffset;
  });
  for (std::size_t i = 1; i < byOffset.size(); ++i) {
    // In offset order, comparing neighbours is enough. After data from 138 to 188 the next header
    // may start at 188 but not at 187; gaps are allowed, and two records that share one local
    // header are refused.
    if (byOffset[i]->localHeaderOffset < byOffset[i - 1]->dataOffset + byOffset[i - 1]->compressedSize) {
      return std::string("overlapping entries");
    }
  }
  return std::string();
}

std::optional<ZipEntryInfo> ZipReader::find(std::string_view name) const {
  const auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const ZipEntryInfo& e) { return e.name == name; });
  if (it == entries_.end()) return std::nullopt;
  return *it;
}

// The consumer has taken the bytes before size and CRC-32 are compared, so it must discard them if
// this fails. The entry's offsets are used as they stand: pass one that came from this reader.
Status ZipReader::read(const ZipEntryInfo& entry, const ZipConsumer& consumer, std::uint64_t maxBytes) const {
  if (maxBytes < entry.uncompressedSize)
    return makeError(ErrorKind::LimitExceeded, "zip: the entry is larger than allowed");
  std::uint32_t crc = 0;
  std::uint64_t count = 0;
  const ZipConsumer checked = [&](std::span<const std::uint8_t> bytes) {
    crc = crc32Update(crc, bytes);
    count += bytes.size();
    return consumer(bytes);
  };
  auto status = entry.deflated ? readDeflated(entry, checked) : readStored(entry, checked);
  if (!status) return status;
  if (count != entry.uncompressedSize || crc != entry.crc32) {
    return makeError(ErrorKind::InvalidData, "zip: the entry's size or CRC-32 does not match");
  }
  return ok();
}

// Passes the data on in pieces of at most 64 KiB: 150,000 bytes go as 65,536, 65,536 and 18,928.
// For an empty entry the consumer is not called, and the count and CRC stay 0.
Status ZipReader::readStored(const ZipEntryInfo& entry, const ZipConsumer& consumer) const {
  std::vector<std::uint8_t> piece(
      static_cast<std::size_t>(std::min<std::uint64_t>(kStoredPiece, entry.compressedSize)));
  for (std::uint64_t done = 0; done < entry.compressedSize;) {
    const auto step =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), entry.compressedSize - done));
    const auto part = std::span(piece).first(step);
    if (auto read = readExact(entry.dataOffset + done, part); !read) return read;
    if (auto taken = consumer(part); !taken) return taken;
    done += step;
  }
  return ok();
}

Status ZipReader::readDeflated(const ZipEntryInfo& entry, const ZipConsumer& consumer) const {
  // A reader from the entry's first compressed byte; made again when the data is read a second time
  // to name a defect.
  const InflateRestart restart = [&]() -> InflateReader {
    // Each reader counts its own `consumed`, so a second one starts again at the first compressed
    // byte. It refers to `entry` and must not outlive this call.
    return [this, &entry,
            consumed = std::uint64_t{0}](std::span<std::uint8_t> buffer) mutable -> Result<std::size_t> {
      const std::uint64_t left = entry.compressedSize - consumed;
      // Zero bytes here is the regular end of the compressed data; zero from the source while some
      // are still due is an error.
      if (left == 0) return std::size_t{0};
      const auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>({left, buffer.size(), kInflateInput}));
      auto got = source_->readAt(entry.dataOffset + consumed, buffer.first(want));
      if (!got) return got.error();
      if (*got == 0) return makeError(ErrorKind::FileChanged, kEndedEarly);
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(*got, want));
      consumed += step;
      return step;
    };
  };
  auto inflated = inflateStream(restart(), consumer, entry.uncompressedSize, restart);
  if (!inflated) {
    // The declared size is the limit given to the inflater, so passing it is a defect of the
    // archive and is reported as invalid data. A limit error whose context does not start with
    // "inflate", such as one of the consumer's own, goes back unchanged.
    if (inflated.error().kind == ErrorKind::LimitExceeded &&
        std::string_view(inflated.error().context).starts_with("inflate")) {
      return makeError(ErrorKind::InvalidData, "zip: more data than declared");
    }
    return inflated.error();
  }
  return ok();
}

Result<std::vector<std::uint8_t>> ZipReader::readAll(const ZipEntryInfo& entry,
                                                     std::uint64_t maxBytes) const {
  std::vector<std::uint8_t> bytes;
  // The size is only what the archive declares, so memory is reserved only within the caller's
  // limit; above it, read refuses before any data arrives.
  if (entry.uncompressedSize <= maxBytes) bytes.reserve(static_cast<std::size_t>(entry.uncompressedSize));
  auto read = this->read(
      entry,
      [&](std::span<const std::uint8_t> piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return ok();
      },
      maxBytes);
  // On failure the bytes gathered so far are dropped, so the caller gets a member whole and
  // checked or not at all.
  if (!read) return read.error();
  return bytes;
}

}  // namespace qv
