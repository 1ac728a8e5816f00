#pragma once
// Whether a custom profile claims a file: its file-name rules against the name and its content pattern
// against the first lines of a sample, each part reported on its own so that callers can explain it.

#include <cstdint>
#include <string_view>

#include "formats/profile/CompiledFormat.h"

namespace qv {

inline constexpr std::size_t kClaimMaxLines = 64;
inline constexpr std::size_t kClaimLineUnits = 4096;

struct FileClaim {
  bool hasNameRules = false;  // the profile lists extensions or name patterns
  bool nameMatched = false;
  bool contentTested = false;  // the profile has a content pattern
  bool contentMatched = false;
  std::uint64_t linesTested = 0;
  std::uint64_t linesMatched = 0;
};

// Extensions match what follows the name's first "." (app.2024.log has "2024.log"), name patterns the
// whole name, both as wildcards ignoring case. Only complete, non-empty lines of the sample are tested
// (at most 64, each cut to 4,096 units). Never fails.
FileClaim matchFileRules(const CompiledFormat& format, std::u16string_view path, std::u16string_view sample);

}  // namespace qv
