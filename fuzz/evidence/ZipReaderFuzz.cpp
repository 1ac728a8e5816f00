// The ZIP reader on arbitrary bytes taken as an archive: opening either names a defect or gives entries
// that all lie inside the archive; reading each entry (up to a small limit) either fails or gives exactly
// the declared bytes. Never a crash, hang or runaway memory.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "evidence/zip/ZipReader.h"
#include "sources/file/ByteSource.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

class FuzzBytes final : public qv::ByteSource {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  qv::Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= size_) return std::uint64_t{0};
    const std::size_t count = std::min<std::size_t>(buffer.size(), size_ - static_cast<std::size_t>(offset));
    std::copy_n(data_ + offset, count, buffer.begin());
    return std::uint64_t{count};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

constexpr std::uint64_t kReadLimit = 4u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes source(data, size);
  auto reader = qv::ZipReader::open(source, size);
  if (!reader) {
    check(reader.error().kind == qv::ErrorKind::InvalidData && !reader.problem().empty());
    return 0;
  }
  for (const auto& entry : reader->entries()) {
    check(entry.dataOffset + entry.compressedSize <= size);
    check(reader->find(entry.name).has_value());
    std::uint64_t got = 0;
    auto read = reader->read(
        entry,
        [&](std::span<const std::uint8_t> piece) {
          got += piece.size();
          return qv::ok();
        },
        kReadLimit);
    if (read) check(got == entry.uncompressedSize);
  }
  return 0;
}
