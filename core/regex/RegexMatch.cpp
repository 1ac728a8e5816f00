/*
 * Runs compiled patterns over subjects under fixed resource limits. create gathers the match data,
 * a context with the limits and, for JIT code, a stack into one heap-allocated state. match and
 * matchToEnd overwrite the match data, and group reads spans back from it, so spans must be
 * fetched before the next search.
 */
#include "core/regex/RegexMatch.h"

#include "core/regex/RegexProgram.h"

namespace qv {

namespace {

struct EngineDeleters {
  void operator()(pcre2_match_data_16* p) const { pcre2_match_data_free_16(p); }
  void operator()(pcre2_match_context_16* p) const { pcre2_match_context_free_16(p); }
  void operator()(pcre2_jit_stack_16* p) const { pcre2_jit_stack_free_16(p); }
};

}  // namespace

// `code` is borrowed from the RegexCode. The context keeps only a raw pointer to the JIT stack, so
// the two must live together here.
struct RegexMatchState {
  const pcre2_code_16* code = nullptr;
  std::unique_ptr<pcre2_match_data_16, EngineDeleters> data;
  std::unique_ptr<pcre2_match_context_16, EngineDeleters> context;
  std::unique_ptr<pcre2_jit_stack_16, EngineDeleters> jitStack;
};

void RegexMatchStateDeleter::operator()(RegexMatchState* state) const {
  delete state;
}

Result<RegexMatchSettings> RegexMatchSettings::create(const RegexCode& code) {
  if (!code) return regexMatchError(PCRE2_ERROR_NULL);
  RegexMatchSettings settings;
  settings.state_.reset(new RegexMatchState);
  RegexMatchState& state = *settings.state_;
  state.code = code.program->code;
  // Sized from the pattern, so every capture group has room for its pair of offsets.
  state.data.reset(pcre2_match_data_create_from_pattern_16(state.code, nullptr));
  state.context.reset(pcre2_match_context_create_16(nullptr));
  if (!state.data || !state.context) return regexMatchError(PCRE2_ERROR_NOMEMORY);
  // The JIT heeds only the match limit; depth and heap limits bind the interpreter. The heap limit
  // is in KiB: 20,000 is 20,480,000 bytes.
  pcre2_set_match_limit_16(state.context.get(), kRegexMatchLimit);
  pcre2_set_depth_limit_16(state.context.get(), kRegexDepthLimit);
  pcre2_set_heap_limit_16(state.context.get(), kRegexHeapLimitKiB);
  if (code.jit) {
    // Without its own stack the JIT uses 32 KiB of the thread's; a run out of it falls back anyway.
    state.jitStack.reset(pcre2_jit_stack_create_16(kRegexJitStackStart, kRegexJitStackMax, nullptr));
    // With a null callback PCRE2 takes the last argument as the stack itself. If the stack could
    // not be made, matching goes on with the default one.
    if (state.jitStack) pcre2_jit_stack_assign_16(state.context.get(), nullptr, state.jitStack.get());
  }
  return settings;
}

Result<bool> RegexMatchSettings::match(std::u16string_view subject, std::size_t start) {
  static constexpr char16_t kEmpty[] = u"";
  if (!state_) return regexMatchError(PCRE2_ERROR_NULL);  // settings that were never made
  RegexMatchState& state = *state_;
  // A default-constructed view has null data, which PCRE2 can reject even at length zero.
  auto text = reinterpret_cast<PCRE2_SPTR16>(subject.data() ? subject.data() : kEmpty);
  // The whole subject is passed with an offset, so lookbehind and \b see the text before `start`,
  // and spans count from the subject's beginning. A start past the end comes back as an error.
  int rc = pcre2_match_16(state.code, text, subject.size(), start, 0, state.data.get(), state.context.get());
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    rc = pcre2_match_16(state.code, text, subject.size(), start, PCRE2_NO_JIT, state.data.get(),
                        state.context.get());
  }
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  return regexMatchError(rc);
}

Result<RegexMatchSettings::Reach> RegexMatchSettings::matchToEnd(std::u16string_view subject,
                                                                 std::size_t start) {
  static constexpr char16_t kEmpty[] = u"";
  if (!state_) return regexMatchError(PCRE2_ERROR_NULL);
  RegexMatchState& state = *state_;
  auto text = reinterpret_cast<PCRE2_SPTR16>(subject.data() ? subject.data() : kEmpty);
  // The JIT was not compiled for this mode: PCRE2 runs the interpreter, under the same limits.
  const int rc = pcre2_match_16(state.code, text, subject.size(), start, PCRE2_PARTIAL_HARD, state.data.get(),
                                state.context.get());
  // For ab+ on "xabb" the run of b meets the end, so the result is cutShort with group 0 at 1 to
  // 4; on "xabbc" it is whole with the same span. After cutShort only group 0 is meaningful.
  if (rc >= 0) return Reach::whole;
  if (rc == PCRE2_ERROR_PARTIAL) return Reach::cutShort;
  if (rc == PCRE2_ERROR_NOMATCH) return Reach::none;
  return regexMatchError(rc);
}

std::uint32_t RegexMatchSettings::pairCount() const {
  return state_ ? pcre2_get_ovector_count_16(state_->data.get()) : 0;
}

std::optional<RegexSpan> RegexMatchSettings::group(std::uint32_t index) const {
  // The bound also covers settings without state, for which pairCount is 0, before the state is
  // dereferenced.
  if (index >= pairCount()) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(state_->data.get());
  // Offsets lie in pairs: (a)|(b) on "b" leaves entry 2 unset, so group 1 is none, while entries 4
  // and 5 give group 2 the span 0 to 1.
  if (ovector[2 * index] == PCRE2_UNSET) return std::nullopt;
  return RegexSpan{ovector[2 * index], ovector[2 * index + 1]};
}

}  // namespace qv
