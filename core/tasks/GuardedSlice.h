#pragma once
// One slice of long work on a task executor, with what escapes it (an allocation failure, say) handed to
// the work's own failure step with its message, so the work ends instead of staying running for ever.

#include <exception>
#include <string_view>

#include "core/text/utf/Utf.h"

namespace qv {

// Returns what `slice` returns (true: run again), or what `failed` (message) returns when it threw.
template <typename Slice, typename Failed>
bool runGuardedSlice(Slice&& slice, Failed&& failed) {
  try {
    return slice();
  } catch (const std::exception& error) {
    return failed(std::u16string_view(utf8ToUtf16(error.what())));
  } catch (...) {
    return failed(std::u16string_view(u"unknown error"));
  }
}

}  // namespace qv
