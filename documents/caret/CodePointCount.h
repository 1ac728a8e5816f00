#pragma once
// Code points of a byte range of a document, as the decoder gives them (every UTF-16 unit that is not
// the low half of a pair).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "sources/lines/LineScanner.h"

namespace qv {

std::uint64_t countCodePoints(std::u16string_view text);

// `bytes` and `text` are scratch buffers the caller keeps between calls.
Result<std::uint64_t> countCodePoints(LineScanner& scanner, std::uint64_t from, std::uint64_t to,
                                      std::vector<std::uint8_t>& bytes, std::u16string& text);

}  // namespace qv
