#pragma once
// A streaming raw DEFLATE (RFC 1951) decoder of fixed memory: compressed bytes are pulled from a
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

// A fresh reader of the same compressed stream from its first byte.
using InflateRestart = std::function<InflateReader()>;

// Invalid data with the defect as context ("inflate: ..."); limit exceeded ("inflate: more output than
// allowed") past `outputLimit`; the reader's or the consumer's own Error unchanged. Memory per call is
// fixed whatever the stream's length.
//
// Without `restart` the stream is inflated by this folder's own decoder (a 64 KiB input buffer, an
// output window of about 128 KiB and three code tables). With it, by ISA-L (its state of about 85 KiB,
// a 64 KiB input and a 128 KiB output buffer), several times faster; a stream ISA-L refuses is read
// again from `restart` through the own decoder, once ISA-L's memory is freed, its output dropped, so
// that the text names the defect exactly wherever it lies. An Error of the restarted reader comes back
// unchanged too; were the own decoder to accept the stream, it is "inflate: invalid compressed data".
Result<InflateCounts> inflateStream(const InflateReader& reader, const InflateConsumer& consumer,
                                    std::uint64_t outputLimit, const InflateRestart& restart = {});

}  // namespace qv
