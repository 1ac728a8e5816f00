#pragma once
// The program's one regular-expression dialect: PCRE2 with 16-bit code units (JIT when available)
// plus the older escape \uXXXX. Every pattern a user, a profile or an AI client writes is compiled here.
// The engine's own types stay inside this component: callers see compiled patterns, group numbers,
// names and spans, and errors.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"

namespace qv {

// Further compile options a caller may pass: the engine's value of PCRE2_DUPNAMES (checked against
// the engine's header), for secret patterns and the workbench testing them.
inline constexpr std::uint32_t kRegexDuplicateNames = 0x00000040u;

// The engine's match failure codes that callers tell apart (checked against the engine's header).
inline constexpr int kRegexMatchLimitCode = -47;
inline constexpr int kRegexNoMemoryCode = -48;
inline constexpr int kRegexDepthLimitCode = -53;
inline constexpr int kRegexHeapLimitCode = -63;

struct RegexProgram;  // the engine's compiled pattern, defined where the engine is included
struct RegexProgramDeleter {
  void operator()(RegexProgram* program) const;
};

// A compiled pattern, owned. `jit` is true when JIT compilation succeeded; otherwise the interpreter runs.
// The compiled pattern stays in place when the value is moved, so match settings made from it stay valid.
struct RegexCode {
  std::unique_ptr<RegexProgram, RegexProgramDeleter> program;
  bool jit = false;

  explicit operator bool() const { return program != nullptr; }
  // The number of capture groups.
  std::uint32_t captureCount() const;
  // The number of the group named `name`; none when no group (or more than one) has that name.
  std::optional<std::uint32_t> groupNumber(std::u16string_view name) const;
  // One name per capture group in group order (group 1 first), empty for an unnamed group.
  std::vector<std::u16string> groupNames() const;
};

// `extraOptions` are further compile options (kRegexDuplicateNames for secret patterns). A syntax error
// is refused with the sentence for people that names its position.
Checked<RegexCode> compileRegex(std::u16string_view pattern, bool matchCase, std::uint32_t extraOptions = 0);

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
// match limits, invalid data for the rest. The engine's code is kept in the error's code.
Error regexMatchError(int code);
// The engine's match failure code kept in an error of regexMatchError; 0 for any other error.
int regexFailureCode(const Error& error);

// The engine's version as the library reports it ("10.42 2022-12-11").
std::u16string regexEngineVersion();

}  // namespace qv
