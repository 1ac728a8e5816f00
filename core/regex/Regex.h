#pragma once
// The program's one regular-expression dialect: PCRE2 with 16-bit code units (JIT when available)
// plus the older escape \uXXXX. Every pattern a user, a profile or an AI client writes is compiled here.

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 16
#endif
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"

namespace qv {

struct RegexCodeDeleter {
  void operator()(pcre2_code_16* code) const { pcre2_code_free_16(code); }
};
using RegexCodePtr = std::unique_ptr<pcre2_code_16, RegexCodeDeleter>;

// A compiled pattern, owned. `jit` is true when JIT compilation succeeded; otherwise the interpreter runs.
struct RegexCode {
  RegexCodePtr code;
  bool jit = false;

  pcre2_code_16* get() const { return code.get(); }
  explicit operator bool() const { return code != nullptr; }
};

// `extraOptions` are further PCRE2 compile options (PCRE2_DUPNAMES for secret patterns); `message`, when
// given, receives the sentence for people on a syntax error.
Result<RegexCode> compileRegex(std::u16string_view pattern, bool matchCase, std::u16string* message = nullptr,
                               std::uint32_t extraOptions = 0);

// The pattern as PCRE2 reads it (\uXXXX turned into \x{...}). When `positions` is given, one entry is
// appended per code unit of the result: the offset in `pattern` of the piece that produced it.
std::u16string translateRegexDialect(std::u16string_view pattern,
                                     std::vector<std::size_t>* positions = nullptr);

// The literal text every match must begin with (at least 3 characters), or empty. Only meaningful for a
// case-sensitive pattern.
std::u16string regexLiteralPrefix(std::u16string_view pattern);

// The text of a PCRE2 match failure; static, so it serves as an Error context.
const char* regexFailureText(int code);
// The error a matcher reports for a PCRE2 match failure: limit exceeded for the heap, memory, depth and
// match limits, invalid data for the rest.
Error regexMatchError(int code);

}  // namespace qv
