#pragma once
// What a service start answers, read the way the tests compare it: the task's number, 0 when it was
// refused, and the refusal's sentence kept for the next check.

#include <cstdint>
#include <string>

#include "core/base/Checked.h"

namespace qv::test {

inline std::uint64_t numberOf(const Checked<std::uint64_t>& started) {
  return started ? *started : 0;
}

// Leaves `refusal` as it was when the start succeeded, so a check after several starts reads the last
// refusal.
inline std::uint64_t numberOf(const Checked<std::uint64_t>& started, std::u16string& refusal) {
  if (!started) refusal = started.problem();
  return numberOf(started);
}

inline bool pinned(const Checked<void>& done, std::u16string& refusal) {
  if (!done) refusal = done.problem();
  return static_cast<bool>(done);
}

}  // namespace qv::test
