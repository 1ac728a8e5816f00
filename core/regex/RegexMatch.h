#pragma once
// The settings every match of a user's pattern runs under: match data, a match context with the
// match, depth and heap limits, and a JIT stack when the pattern was compiled for the JIT.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/regex/Regex.h"

namespace qv {

inline constexpr std::uint32_t kRegexMatchLimit = 1'000'000;
inline constexpr std::uint32_t kRegexDepthLimit = 10'000;
inline constexpr std::uint32_t kRegexHeapLimitKiB = 20'000;
inline constexpr std::size_t kRegexJitStackStart = 32'768;
inline constexpr std::size_t kRegexJitStackMax = 524'288;

// Made by each user of a compiled pattern before matching and owned by it; used by one thread at a time.
// The compiled pattern must outlive it. A failed match leaves the settings usable.
class RegexMatchSettings {
 public:
  // Fails with limit exceeded ("Regex memory limit exceeded ...") when PCRE2 cannot allocate.
  static Result<RegexMatchSettings> create(const RegexCode& code);

  // Searches `subject` from `start`. True on a match (spans in ovector()), false on no match, an error
  // for every other outcome. A run out of JIT stack is retried at once by the interpreter, so the three
  // limits decide, never the JIT stack.
  Result<bool> match(std::u16string_view subject, std::size_t start);

  // Pairs of begin/end offsets, group 0 first; PCRE2_UNSET for a group that took no part.
  const PCRE2_SIZE* ovector() const { return pcre2_get_ovector_pointer_16(data_.get()); }
  std::uint32_t pairCount() const { return pcre2_get_ovector_count_16(data_.get()); }

 private:
  struct Deleters {
    void operator()(pcre2_match_data_16* p) const { pcre2_match_data_free_16(p); }
    void operator()(pcre2_match_context_16* p) const { pcre2_match_context_free_16(p); }
    void operator()(pcre2_jit_stack_16* p) const { pcre2_jit_stack_free_16(p); }
  };

  const pcre2_code_16* code_ = nullptr;
  std::unique_ptr<pcre2_match_data_16, Deleters> data_;
  std::unique_ptr<pcre2_match_context_16, Deleters> context_;
  std::unique_ptr<pcre2_jit_stack_16, Deleters> jitStack_;
};

}  // namespace qv
