#pragma once
// Waits until one of several descriptors is readable, or a time-out passes.

#include <cstdint>
#include <optional>
#include <span>

#include "core/base/Result.h"

namespace qv::os {

// The index of the first readable descriptor (entries of -1 are skipped), or nothing when `timeoutMs`
// passed first; a negative time-out waits without limit.
Result<std::optional<std::size_t>> waitForAny(std::span<const int> handles, std::int64_t timeoutMs);

}  // namespace qv::os
