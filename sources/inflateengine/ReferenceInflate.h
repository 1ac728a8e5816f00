#pragma once
// This folder's own DEFLATE decoder, the contract of inflateStream's. ISA-L inflates the streams but
// only tells a bad block from a bad symbol or distance; this one names the defect, and a stream ISA-L
// refuses is read again from its start through it for the words.

#include <cstdint>

#include "sources/inflateengine/Inflate.h"

namespace qv {

// The texts both decoders give when a stream ends before its final block and when it outgrows its limit.
inline constexpr const char* kInflateEndsEarly = "inflate: the stream ends early";
inline constexpr const char* kInflateTooMuchOutput = "inflate: more output than allowed";

Result<InflateCounts> inflateStreamByReference(const InflateReader& reader, const InflateConsumer& consumer,
                                               std::uint64_t outputLimit);

}  // namespace qv
