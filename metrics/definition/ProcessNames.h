#pragma once
// Process names as the Process counters name their instances.

#include <string>
#include <string_view>

namespace qv {

// Blanks trimmed and ".exe" dropped; empty when the name holds a path, brackets, wildcards or other
// characters no process instance has, or is longer than 260 characters.
std::u16string normalizeProcessName(std::u16string_view text);
// "name#3" as "name": the number the system gives processes that share a name.
std::u16string stripInstanceNumber(std::u16string_view text);

}  // namespace qv
