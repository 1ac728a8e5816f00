/*
 * Formats three integers through the shared formatter, with the pattern checked at run time: 5, 7
 * and 9 under "{:02}:{:02}:{:02}" give "05:07:09".
 */
#include "core/base/FormatThreeInts.h"

#include "core/base/Format.h"

namespace qv {

std::u16string formatThreeInts(std::u16string_view pattern, std::int32_t first, std::int32_t second,
                               std::int32_t third) {
  return vformatUtf16(fmt::basic_string_view<char16_t>(pattern.data(), pattern.size()),
                      fmt::make_format_args<fmt::buffer_context<char16_t>>(first, second, third));
}

}  // namespace qv
