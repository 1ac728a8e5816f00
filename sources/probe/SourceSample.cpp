#include "sources/probe/SourceSample.h"

#include <algorithm>
#include <optional>

namespace qv {

namespace {

// Reads from `offset` into `into`: how many bytes it gave, none when the read failed.
std::optional<std::size_t> readPart(ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> into) {
  auto read = source.readAt(offset, into);
  if (!read) return std::nullopt;
  return static_cast<std::size_t>(std::min<std::uint64_t>(*read, into.size()));
}

// A source held whole from offset 0 (`held` bytes of `room`): its tail lies inside the held bytes.
void holdWhole(SourceSample& sample, std::span<std::uint8_t> room, std::size_t held) {
  const auto tailStart = static_cast<std::size_t>(sample.tailOffset);
  sample.prefixLength = held;
  sample.tailBytes = room.subspan(tailStart, std::min(tailStart + kSampleBytes, held) - tailStart);
}

bool isTextControl(std::uint8_t byte) {
  return byte == 9 || byte == 10 || byte == 11 || byte == 12 || byte == 13 || byte == 27;
}

}  // namespace

SourceSample& SourceSample::operator=(SourceSample&& other) noexcept {
  bytes = std::move(other.bytes);
  headBytes = std::exchange(other.headBytes, {});
  tailBytes = std::exchange(other.tailBytes, {});
  tailOffset = std::exchange(other.tailOffset, 0);
  prefixLength = std::exchange(other.prefixLength, 0);
  return *this;
}

SourceSample readSourceSample(ByteSource& source, std::uint64_t size) {
  SourceSample sample;
  const auto headLength = static_cast<std::size_t>(std::min(size, kSampleBytes));
  const std::size_t tailRoom = size > kSampleBytes ? kSampleBytes : 0;
  sample.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(headLength + tailRoom);
  const std::span<std::uint8_t> room(sample.bytes.get(), headLength + tailRoom);
  // Even, so that the units of UTF-16 text stay aligned.
  const std::uint64_t tailOffset = tailRoom == 0 ? 0 : (size - kSampleBytes) & ~std::uint64_t{1};
  if (tailRoom != 0 && tailOffset <= kSampleBytes) {
    // Held whole: read at once, a call less for each small file of a folder search. A short or failed
    // read is read again part by part below, as it would have been.
    const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(size, room.size()));
    if (const auto whole = readPart(source, 0, room.first(end)); whole && *whole >= headLength) {
      sample.headBytes = room.first(headLength);
      sample.tailOffset = tailOffset;
      holdWhole(sample, room, *whole);
      return sample;
    }
  }
  // A failed read leaves its part empty.
  const std::size_t head = readPart(source, 0, room.first(headLength)).value_or(0);
  sample.headBytes = room.first(head);
  sample.prefixLength = head;
  if (tailRoom == 0) return sample;
  sample.tailOffset = tailOffset;
  if (head == kSampleBytes && sample.tailOffset <= head) {
    // The tail begins inside the head or right after it: only the rest of the source is read, so that a small
    // source is read once and held whole (an odd size leaves its last byte out of the tail, not out of the
    // prefix).
    const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(size, room.size()));
    const auto rest = readPart(source, head, room.subspan(head, end - head));
    if (rest) holdWhole(sample, room, head + *rest);
    return sample;
  }
  const std::size_t tail = readPart(source, sample.tailOffset, room.subspan(head, kSampleBytes)).value_or(0);
  sample.tailBytes = room.subspan(head, tail);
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
