#pragma once
// This folder's own DEFLATE decoder, the contract of inflateStream's. ISA-L inflates the streams but
// only tells a bad block from a bad symbol or distance; this one names the defect, and a stream ISA-L
// refuses is read again from its start through it for the words.

#include <cstdint>

#include "evidence/deflate/Inflate.h"

namespace qv {

Result<InflateCounts> inflateStreamByReference(const InflateReader& reader, const InflateConsumer& consumer,
                                               std::uint64_t outputLimit);

}  // namespace qv
