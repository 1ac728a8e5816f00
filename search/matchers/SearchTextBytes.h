#pragma once
// A search text as the bytes it has in a source's encoding, so that a literal can be sought in the raw
// bytes without decoding them.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sources/text/TextEncoding.h"

namespace qv {

// Nothing when the text cannot be represented exactly (a lone surrogate in UTF-8, a character the code
// page lacks or would replace by a look-alike); an empty text gives no bytes.
std::optional<std::vector<std::uint8_t>> encodeSearchText(std::u16string_view text,
                                                          const TextEncoding& encoding);

}  // namespace qv
