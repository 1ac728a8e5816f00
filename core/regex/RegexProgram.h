#pragma once
// The engine's side of a compiled pattern. Included only by this component's own sources: nothing
// outside core/regex sees the engine's types.

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 16
#endif
#include <pcre2.h>

#include "core/regex/Regex.h"

namespace qv {

struct RegexProgram {
  pcre2_code_16* code = nullptr;

  ~RegexProgram() { pcre2_code_free_16(code); }
};

// Takes ownership of `code` (null gives an empty value) and runs the JIT compiler over it.
RegexCode adoptRegexCode(pcre2_code_16* code);

}  // namespace qv
