// The ZIP locator and the member inflater on arbitrary bytes taken as an archive: every member it
// places lies inside the file with its data before the directory, and inflating it agrees with zlib
// inflating the same bytes under the same checks: whatever zlib takes it takes, with the same bytes.
// ISA-L also takes some streams zlib calls invalid (a Huffman code set left incomplete); then what it
// gives must still pass the member's own size and CRC-32.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "sources/file/ByteSource.h"
#include "sources/inflate/ZipMemberInflater.h"
#include "sources/zip/ZipLocator.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

class FuzzBytes final : public qv::ByteSource {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  qv::Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    // A read outside the file is a fault of the locator, which checks every range first.
    check(offset <= size_ && buffer.size() <= size_ - offset);
    std::copy_n(data_ + offset, buffer.size(), buffer.begin());
    return std::uint64_t{buffer.size()};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

constexpr std::size_t kMaxOut = 4u << 20;

struct Inflated {
  bool ok = false;
  bool tooLarge = false;
  bool invalidStream = false;  // zlib only
  std::vector<std::uint8_t> out;
};

Inflated inflateOurs(std::span<const std::uint8_t> data, const qv::ZipMemberDeclared& declared) {
  std::size_t at = 0;
  qv::ZipMemberInflater inflater(
      [&](std::span<std::uint8_t> into) -> std::int64_t {
        const std::size_t step = std::min({into.size(), std::size_t{997}, data.size() - at});
        std::memcpy(into.data(), data.data() + at, step);
        at += step;
        return static_cast<std::int64_t>(step);
      },
      declared);
  Inflated result;
  std::vector<std::uint8_t> piece(4099);
  for (;;) {
    const std::int64_t got = inflater.read(piece);
    if (got < 0) {
      check(!inflater.errorText().empty());
      return result;
    }
    if (got == 0) break;
    result.out.insert(result.out.end(), piece.begin(), piece.begin() + got);
    if (result.out.size() > kMaxOut) {
      result.tooLarge = true;
      return result;
    }
  }
  result.ok = true;
  return result;
}

bool matchesDeclared(const std::vector<std::uint8_t>& out, const qv::ZipMemberDeclared& declared) {
  const std::uint64_t size = out.size();
  const bool sizeAgrees = declared.fullSize
                              ? size == declared.uncompressedSize
                              : (size & 0xFFFF'FFFFu) == (declared.uncompressedSize & 0xFFFF'FFFFu);
  return sizeAgrees &&
         static_cast<std::uint32_t>(crc32(0, out.data(), static_cast<uInt>(out.size()))) == declared.crc32;
}

// zlib on exactly the member's compressed bytes, held to the same declared sizes and CRC-32.
Inflated inflateWithZlib(std::span<const std::uint8_t> data, const qv::ZipMemberDeclared& declared) {
  Inflated result;
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return result;
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  std::vector<std::uint8_t> piece(65'536);
  int code = Z_OK;
  while (code == Z_OK) {
    stream.next_out = piece.data();
    stream.avail_out = static_cast<uInt>(piece.size());
    code = inflate(&stream, Z_NO_FLUSH);
    result.out.insert(result.out.end(), piece.data(), stream.next_out);
    if (result.out.size() > kMaxOut) {
      result.tooLarge = true;
      break;
    }
  }
  const std::uint64_t consumed = stream.total_in;
  inflateEnd(&stream);
  if (code != Z_STREAM_END || result.tooLarge) return result;
  const std::uint64_t size = result.out.size();
  const bool sizeAgrees = declared.fullSize
                              ? size == declared.uncompressedSize
                              : (size & 0xFFFF'FFFFu) == (declared.uncompressedSize & 0xFFFF'FFFFu);
  const auto crc =
      static_cast<std::uint32_t>(crc32(0, result.out.data(), static_cast<uInt>(result.out.size())));
  result.ok = consumed == declared.compressedSize && sizeAgrees && crc == declared.crc32;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes file(data, size);
  const auto locator = qv::ZipLocator::open(file, size);
  if (!locator) return 0;
  for (const qv::ZipDirectoryEntry& entry : locator->entries()) {
    // The data offset the local header gives, as the archive library would reach it.
    const std::uint64_t header = entry.localHeaderOffset;
    if (header + 30 > size) continue;
    const std::uint64_t dataOffset = header + 30 + (data[header + 26] | data[header + 27] << 8) +
                                     (data[header + 28] | data[header + 29] << 8);
    const auto member = locator->memberAt(file, dataOffset);
    if (!member) continue;
    check(member->dataOffset == dataOffset);
    check(dataOffset <= size && member->entry.compressedSize <= size - dataOffset);
    if (member->entry.method != 8 || member->entry.compressedSize == 0) continue;
    const qv::ZipMemberDeclared declared{member->entry.compressedSize, member->entry.uncompressedSize,
                                         member->entry.crc32, member->entry.zip64Size};
    const std::span<const std::uint8_t> compressed(data + dataOffset,
                                                   static_cast<std::size_t>(member->entry.compressedSize));
    const Inflated ours = inflateOurs(compressed, declared);
    const Inflated peer = inflateWithZlib(compressed, declared);
    if (ours.tooLarge || peer.tooLarge) continue;
    if (peer.ok) check(ours.ok && ours.out == peer.out);
    if (ours.ok && !peer.ok) check(peer.invalidStream && matchesDeclared(ours.out, declared));
  }
  return 0;
}
