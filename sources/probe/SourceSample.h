#pragma once
// The byte sample every detection reads of a source: its first 64 KiB and, for a larger source, 64 KiB
// from its end; and the test whether those first bytes are text at all.

#include <cstdint>
#include <span>
#include <vector>

#include "sources/file/ByteSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

inline constexpr std::uint64_t kSampleBytes = 65'536;
// A source that decodes on demand (an archive entry) is sampled as if it ended here, so that no more
// than its first MiB must be decoded.
inline constexpr std::uint64_t kOnDemandSampleLimit = 1'048'576;

struct SourceSample {
  std::vector<std::uint8_t> headBytes;  // the first min(size, 64 KiB) bytes
  std::vector<std::uint8_t>
      tailBytes;  // empty up to 64 KiB; else 64 KiB from (size - 64 KiB) rounded down to even
  std::uint64_t tailOffset = 0;

  ByteSample view() const { return {headBytes, tailBytes}; }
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
