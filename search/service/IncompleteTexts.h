#pragma once
// Why a search that ran to its end is still incomplete, in the words both kinds of search job use.

#include <cstdint>
#include <string>

namespace qv {

// "N records too large to read as fields ...": records whose fields were never known.
std::u16string tooLargeForFieldsText(std::uint64_t records);

}  // namespace qv
