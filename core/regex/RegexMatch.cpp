#include "core/regex/RegexMatch.h"

namespace qv {

Result<RegexMatchSettings> RegexMatchSettings::create(const RegexCode& code) {
  RegexMatchSettings settings;
  settings.code_ = code.get();
  settings.data_.reset(pcre2_match_data_create_from_pattern_16(code.get(), nullptr));
  settings.context_.reset(pcre2_match_context_create_16(nullptr));
  if (!settings.data_ || !settings.context_) return regexMatchError(PCRE2_ERROR_NOMEMORY);
  pcre2_set_match_limit_16(settings.context_.get(), kRegexMatchLimit);
  pcre2_set_depth_limit_16(settings.context_.get(), kRegexDepthLimit);
  pcre2_set_heap_limit_16(settings.context_.get(), kRegexHeapLimitKiB);
  if (code.jit) {
    // Without its own stack the JIT uses 32 KiB of the thread's; a run out of it falls back anyway.
    settings.jitStack_.reset(pcre2_jit_stack_create_16(kRegexJitStackStart, kRegexJitStackMax, nullptr));
    if (settings.jitStack_)
      pcre2_jit_stack_assign_16(settings.context_.get(), nullptr, settings.jitStack_.get());
  }
  return settings;
}

Result<bool> RegexMatchSettings::match(std::u16string_view subject, std::size_t start) {
  static constexpr char16_t kEmpty[] = u"";
  auto text = reinterpret_cast<PCRE2_SPTR16>(subject.data() ? subject.data() : kEmpty);
  int rc = pcre2_match_16(code_, text, subject.size(), start, 0, data_.get(), context_.get());
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    rc = pcre2_match_16(code_, text, subject.size(), start, PCRE2_NO_JIT, data_.get(), context_.get());
  }
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  return regexMatchError(rc);
}

}  // namespace qv
