#pragma once
// The byte sample every detection reads of a source: its first 64 KiB and, for a larger source, 64 KiB
// from its end; and the test whether those first bytes are text at all. A source of up to two samples is
// read once, so the sample holds all of it (`prefix`) for a reader that would read it again.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "sources/file/ByteSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

inline constexpr std::uint64_t kSampleBytes = 65'536;
// A source that decodes on demand (an archive entry) is sampled as if it ended here, so that no more
// than its first MiB must be decoded.
inline constexpr std::uint64_t kOnDemandSampleLimit = 1'048'576;

struct SourceSample {
  // Both parts lie in `bytes`: a tail that begins inside the head's reach continues it there, so that the
  // source's first bytes are held once and in order. Never zero-filled: every probe of a folder search
  // would clear memory that its reads then overwrite.
  std::unique_ptr<std::uint8_t[]> bytes;
  std::span<const std::uint8_t> headBytes;  // the first min(size, 64 KiB) bytes
  std::span<const std::uint8_t> tailBytes;  // empty up to 64 KiB; else 64 KiB from (size - 64 KiB) rounded
                                            // down to even
  std::uint64_t tailOffset = 0;
  std::size_t prefixLength = 0;  // the first bytes of the source held in order: [0, prefixLength)

  SourceSample() = default;
  // Moved only: the parts point into `bytes`, whose storage a move hands on; the sample moved from is
  // left empty.
  SourceSample(SourceSample&& other) noexcept { *this = std::move(other); }
  SourceSample& operator=(SourceSample&& other) noexcept;
  SourceSample(const SourceSample&) = delete;
  SourceSample& operator=(const SourceSample&) = delete;

  ByteSample view() const { return {headBytes, tailBytes}; }
  std::span<const std::uint8_t> prefix() const { return {bytes.get(), prefixLength}; }
};

// Reads the sample of a source of `size` bytes. A failed read leaves its part empty; a short read keeps
// the bytes it gave.
SourceSample readSourceSample(ByteSource& source, std::uint64_t size);

// The size to sample a source as: at most kOnDemandSampleLimit for a source that decodes on demand.
std::uint64_t sampleSizeFor(std::uint64_t size, bool decodesOnDemand);

// Whether the head holds no text: not when empty or when it reads as UTF-16; else when NUL bytes are more
// than 1 % of it, or control bytes (below 32, except TAB, LF, VT, FF, CR and ESC) more than 10 %.
bool looksBinary(std::span<const std::uint8_t> headBytes);

}  // namespace qv
