#include "sources/probe/SourceSample.h"

#include <algorithm>
#include <optional>

namespace qv {

namespace {

std::optional<std::vector<std::uint8_t>> readPart(ByteSource& source, std::uint64_t offset,
                                                  std::uint64_t length) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  auto read = source.readAt(offset, bytes);
  if (!read) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(*read, length)));
  return bytes;
}

// The tail of a source shorter than two samples begins inside the head: that part is taken from the
// head, so that a small source is read once.
std::vector<std::uint8_t> readTail(ByteSource& source, std::uint64_t offset,
                                   const std::vector<std::uint8_t>& head) {
  if (head.size() < kSampleBytes || offset >= head.size())
    return readPart(source, offset, kSampleBytes).value_or(std::vector<std::uint8_t>{});
  auto rest = readPart(source, head.size(), offset + kSampleBytes - head.size());
  if (!rest) return {};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(head.size() - offset + rest->size());
  bytes.insert(bytes.end(), head.begin() + static_cast<std::ptrdiff_t>(offset), head.end());
  bytes.insert(bytes.end(), rest->begin(), rest->end());
  return bytes;
}

bool isTextControl(std::uint8_t byte) {
  return byte == 9 || byte == 10 || byte == 11 || byte == 12 || byte == 13 || byte == 27;
}

}  // namespace

SourceSample readSourceSample(ByteSource& source, std::uint64_t size) {
  SourceSample sample;
  sample.headBytes = readPart(source, 0, std::min(size, kSampleBytes)).value_or(std::vector<std::uint8_t>{});
  if (size > kSampleBytes) {
    // Even, so that the units of UTF-16 text stay aligned.
    sample.tailOffset = (size - kSampleBytes) & ~std::uint64_t{1};
    sample.tailBytes = readTail(source, sample.tailOffset, sample.headBytes);
  }
  return sample;
}

std::uint64_t sampleSizeFor(std::uint64_t size, bool decodesOnDemand) {
  return decodesOnDemand ? std::min(size, kOnDemandSampleLimit) : size;
}

bool looksBinary(std::span<const std::uint8_t> headBytes) {
  if (headBytes.empty()) return false;
  const TextEncoding guessed = guessEncoding(headBytes, {}, kAnsiCodePage);
  if (guessed.kind == EncodingKind::Utf16Le || guessed.kind == EncodingKind::Utf16Be) return false;
  std::uint64_t nul = 0;
  std::uint64_t control = 0;
  for (std::uint8_t byte : headBytes) {
    if (byte == 0) ++nul;
    if (byte < 32 && !isTextControl(byte)) ++control;
  }
  const std::uint64_t length = headBytes.size();
  return nul * 100 > length || control * 10 > length;
}

}  // namespace qv
