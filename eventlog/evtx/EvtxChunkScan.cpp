#include "eventlog/evtx/EvtxChunkScan.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"

namespace qv {
namespace {

constexpr unsigned char kChunkMagic[8] = {'E', 'l', 'f', 'C', 'h', 'n', 'k', 0};
constexpr std::uint32_t kRecordMagic = 0x00002a2a;
constexpr std::uint32_t kMinRecordBytes = 28;

std::uint32_t readU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::u16string recordCount(std::uint64_t count) {
  return count == 1 ? std::u16string(u"1 record") : formatThousands(count) + u" records";
}

std::uint64_t readU64(const unsigned char* p) {
  return static_cast<std::uint64_t>(readU32(p)) | static_cast<std::uint64_t>(readU32(p + 4)) << 32;
}

// A chunk header's first and last record numbers, at 8 and 16.
constexpr std::size_t kChunkHeaderCounts = 24;

struct DescriptorCloser {
  int descriptor;
  ~DescriptorCloser() { ::close(descriptor); }
};

// Up to `size` bytes at `offset`, fewer only at the file's end; 0 at or past the end or when the file
// cannot be read there.
std::size_t readAt(int descriptor, unsigned char* into, std::size_t size, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t read = ::pread(descriptor, into + got, size - got, static_cast<off_t>(offset + got));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  return got;
}

}  // namespace

std::uint32_t countEvtxRecordFrames(const unsigned char* data, std::size_t size) {
  std::uint32_t count = 0;
  std::size_t pos = 0;
  while (pos + kMinRecordBytes <= size) {
    if (readU32(data + pos) != kRecordMagic) {
      pos += 8;  // records are 8-byte aligned
      continue;
    }
    const std::uint32_t length = readU32(data + pos + 4);
    if (length >= kMinRecordBytes && length <= size - pos && readU32(data + pos + length - 4) == length) {
      ++count;
      pos += (length + 7) & ~std::size_t{7};
    } else {
      pos += 8;
    }
  }
  return count;
}

std::uint64_t EvtxChunkScan::paddedSize() const {
  if (damaged.empty() || !damaged.back().truncated || damaged.back().recordsLost == 0) return 0;
  return kEvtxFileHeaderBytes + (std::uint64_t{damaged.back().index} + 1) * kEvtxChunkBytes;
}

std::u16string EvtxChunkScan::notice() const {
  std::u16string text;
  for (const EvtxDamagedChunk& chunk : damaged) {
    if (!text.empty()) text += u" ";
    if (chunk.wholeRecordsRead) {
      // The whole records before the cut were read; only what followed it is gone.
      const std::uint64_t read = chunk.recordsLost;
      text +=
          format(u"Chunk {} of {} is cut short by the end of the file: {} whole {} before the cut {} read",
                 chunk.index + 1, chunks, formatThousands(read), read == 1 ? u"record" : u"records",
                 read == 1 ? u"was" : u"were");
      if (chunk.recordsInHeader && *chunk.recordsInHeader > read) {
        text += format(u", {} after it lost.", recordCount(*chunk.recordsInHeader - read));
      } else {
        text += u"; what followed the cut is lost.";
      }
      continue;
    }
    // A chunk cut before its first whole record still counts its records in its header: those are lost.
    const std::uint64_t lost =
        std::max<std::uint64_t>(chunk.recordsLost, chunk.truncated ? chunk.recordsInHeader.value_or(0) : 0);
    text += format(u"Chunk {} of {} is {}: {} lost; the rest of the log was read.", chunk.index + 1, chunks,
                   chunk.truncated ? u"cut short by the end of the file" : u"damaged (no chunk signature)",
                   recordCount(lost));
  }
  return text;
}

EvtxChunkScan scanEvtxChunks(const std::string& path) {
  EvtxChunkScan scan;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return scan;
  const DescriptorCloser closer{descriptor};
  std::unique_ptr<unsigned char[]> buffer;
  for (std::uint64_t offset = kEvtxFileHeaderBytes;; offset += kEvtxChunkBytes) {
    // A whole chunk with its signature holds nothing to report: its signature and its last byte are
    // all that is read of it, so that a sound log is never read whole here.
    unsigned char head[sizeof kChunkMagic];
    const std::size_t headGot = readAt(descriptor, head, sizeof head, offset);
    if (headGot == 0) break;
    unsigned char tail = 0;
    if (headGot == sizeof head && std::memcmp(head, kChunkMagic, sizeof kChunkMagic) == 0 &&
        readAt(descriptor, &tail, 1, offset + kEvtxChunkBytes - 1) == 1) {
      ++scan.chunks;
      continue;
    }
    if (!buffer) buffer = std::make_unique_for_overwrite<unsigned char[]>(kEvtxChunkBytes);
    const std::size_t got = readAt(descriptor, buffer.get(), kEvtxChunkBytes, offset);
    if (got == 0) break;
    const auto index = scan.chunks++;
    const bool signed_ =
        got >= sizeof kChunkMagic && std::memcmp(buffer.get(), kChunkMagic, sizeof kChunkMagic) == 0;
    const bool truncated = got < kEvtxChunkBytes;
    bool used = signed_;
    for (std::size_t i = 0; i < got && !used; ++i) used = buffer[i] != 0;
    if (!used || (signed_ && !truncated)) continue;
    // Bytes without a single whole record are slack past the log's end, not lost events.
    const std::uint32_t frames = countEvtxRecordFrames(buffer.get(), got);
    if (frames == 0 && !signed_) continue;
    EvtxDamagedChunk damaged{index, frames, truncated, std::nullopt, false};
    if (signed_ && truncated && got >= kChunkHeaderCounts) {
      const std::uint64_t first = readU64(buffer.get() + 8);
      const std::uint64_t last = readU64(buffer.get() + 16);
      if (first != 0 && last >= first) damaged.recordsInHeader = last - first + 1;
    }
    scan.damaged.push_back(damaged);
    if (truncated) break;
  }
  return scan;
}

}  // namespace qv
