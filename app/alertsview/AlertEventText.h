#pragma once
// The text of an alert event read again from its file as it is now: the matched bytes, or the whole
// line that holds the match (at most 64 KiB each side of the match), decoded in the file's encoding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/base/Result.h"
#include "sources/text/TextEncoding.h"

namespace qv::app {

inline constexpr std::uint64_t kAlertLineReachBytes = 65'536;
// Decoding deeper than this into a compressed log for one event would hold the window up.
inline constexpr std::uint64_t kMaxAlertDecodedBytes = 64ULL * 1024 * 1024;

// Bytes from `start` of the decoded text of a compressed log, fewer at its end; an error when it is
// not a compressed log, cannot be read, or `start` lies past kMaxAlertDecodedBytes.
Result<std::size_t> readCompressedLogAt(const std::u16string& path, std::uint64_t start,
                                        std::span<std::uint8_t> into);

// `compressed`: `path` is a compressed log and `offset` counts in its decoded text.
Result<std::u16string> readAlertEventText(const std::u16string& path, const TextEncoding& encoding,
                                          std::uint64_t offset, std::uint32_t length, bool wholeLine,
                                          bool compressed = false);

}  // namespace qv::app
