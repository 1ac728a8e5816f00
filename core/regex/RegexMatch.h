#pragma once
// The settings every match of a user's pattern runs under: match data, a match context with the
// match, depth and heap limits, and a JIT stack when the pattern was compiled for the JIT.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/regex/Regex.h"

namespace qv {

inline constexpr std::uint32_t kRegexMatchLimit = 1'000'000;
inline constexpr std::uint32_t kRegexDepthLimit = 10'000;
inline constexpr std::uint32_t kRegexHeapLimitKiB = 20'000;
inline constexpr std::size_t kRegexJitStackStart = 32'768;
inline constexpr std::size_t kRegexJitStackMax = 524'288;

// Where a group matched, in code units of the subject.
struct RegexSpan {
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const RegexSpan&, const RegexSpan&) = default;
};

struct RegexMatchState;  // the engine's match data, context and JIT stack
struct RegexMatchStateDeleter {
  void operator()(RegexMatchState* state) const;
};

// Made by each user of a compiled pattern before matching and owned by it; used by one thread at a time.
// The compiled pattern must outlive it. A failed match leaves the settings usable.
class RegexMatchSettings {
 public:
  // Fails with limit exceeded ("Regex memory limit exceeded ...") when PCRE2 cannot allocate.
  static Result<RegexMatchSettings> create(const RegexCode& code);

  // Searches `subject` from `start`. True on a match (spans through group()), false on no match, an error
  // for every other outcome. A run out of JIT stack is retried at once by the interpreter, so the three
  // limits decide, never the JIT stack.
  Result<bool> match(std::u16string_view subject, std::size_t start);

  enum class Reach : std::uint8_t { none, whole, cutShort };
  // As match, but a match that reaches the subject's end and could go on with more text comes back as
  // cutShort (group(0) then spans from where it began to the end), even where a whole match exists.
  Result<Reach> matchToEnd(std::u16string_view subject, std::size_t start);

  // The number of groups the match data holds, group 0 (the whole match) included.
  std::uint32_t pairCount() const;
  // The span of group `index` (0 the whole match) of the last match; none when the group took no part
  // or the match data holds no such group.
  std::optional<RegexSpan> group(std::uint32_t index) const;

 private:
  std::unique_ptr<RegexMatchState, RegexMatchStateDeleter> state_;
};

}  // namespace qv
