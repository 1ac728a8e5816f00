#pragma once
// `{}` formatting into UTF-16 text over {fmt}: qv::format(u"{} of {}", done, total).
// UTF-16 strings and views of char16_t are formatted as they are; narrow texts must be converted
// first (qv::utf8ToUtf16), so that nothing is silently re-encoded.

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <string>

namespace qv {

// The one instance of {fmt}'s UTF-16 formatting engine. {fmt} ships compiled code for narrow and wide
// text only; formatting char16_t through its templates made every unit that formats compile and
// optimise the whole engine again.
std::u16string vformatUtf16(fmt::basic_string_view<char16_t> pattern,
                            fmt::basic_format_args<fmt::buffer_context<char16_t>> args);

template <typename... Args>
std::u16string format(fmt::basic_format_string<char16_t, fmt::type_identity_t<Args>...> pattern,
                      Args&&... args) {
  return vformatUtf16(fmt::basic_string_view<char16_t>(pattern),
                      fmt::make_format_args<fmt::buffer_context<char16_t>>(args...));
}

}  // namespace qv
