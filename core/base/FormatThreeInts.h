#pragma once
// Three numbers into a pattern of three `{}` fields, each with optional format options: a time
// "{:02}:{:02}:{:02}" or a date "{:04}-{:02}-{:02}". The pattern is the program's own, never outside text.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

std::u16string formatThreeInts(std::u16string_view pattern, std::int32_t first, std::int32_t second,
                               std::int32_t third);

}  // namespace qv
