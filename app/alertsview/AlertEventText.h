#pragma once
// The text of an alert event read again from its file as it is now: the matched bytes, or the whole
// line that holds the match (at most 64 KiB each side of the match), decoded in the file's encoding.

#include <cstdint>
#include <string>

#include "core/base/Result.h"
#include "sources/text/TextEncoding.h"

namespace qv::app {

inline constexpr std::uint64_t kAlertLineReachBytes = 65'536;

Result<std::u16string> readAlertEventText(const std::u16string& path, const TextEncoding& encoding,
                                          std::uint64_t offset, std::uint32_t length, bool wholeLine);

}  // namespace qv::app
