/*
 * Runs {fmt} on a pattern and type-erased arguments; a pattern that does not fit them throws
 * fmt::format_error.
 */
#include "core/base/Format.h"

namespace qv {

std::u16string vformatUtf16(fmt::basic_string_view<char16_t> pattern,
                            fmt::basic_format_args<fmt::buffer_context<char16_t>> args) {
  return fmt::vformat(pattern, args);
}

}  // namespace qv
