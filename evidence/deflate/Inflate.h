#pragma once
// A streaming raw DEFLATE (RFC 1951) decoder of fixed memory, ISA-L's: compressed bytes are pulled from a
// reader, decompressed bytes pushed to a consumer, under a limit on the total output.

#include <cstdint>
#include <functional>
#include <span>

#include "core/base/Result.h"

namespace qv {

// Fills the span with compressed bytes and returns how many; 0 means the compressed data has ended.
using InflateReader = std::function<Result<std::size_t>(std::span<std::uint8_t>)>;
using InflateConsumer = std::function<Status(std::span<const std::uint8_t>)>;

struct InflateCounts {
  // Compressed bytes up to the end of the final block; what follows it is neither examined nor counted.
  std::uint64_t consumed = 0;
  std::uint64_t produced = 0;
};

// Invalid data with the defect as context ("inflate: ..."; named where it lies within the stream's first
// MiB, else "inflate: invalid compressed data" or "inflate: the stream ends early"); limit exceeded
// ("inflate: more output than allowed") past `outputLimit`; the reader's or the consumer's own Error
// unchanged.
Result<InflateCounts> inflateStream(const InflateReader& reader, const InflateConsumer& consumer,
                                    std::uint64_t outputLimit);

}  // namespace qv
