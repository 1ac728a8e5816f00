#pragma once
// Whether a custom profile claims a file: by its extensions and name patterns, and by its content
// pattern over the first lines of a sample. Each part of the answer is reported on its own, so that
// callers can both decide and explain.

#include <cstdint>
#include <string_view>

#include "formats/profile/CompiledFormat.h"

namespace qv {

inline constexpr std::size_t kMaxClaimLines = 64;
inline constexpr std::size_t kMaxClaimLineLength = 4'096;

struct FileClaim {
  bool hasNameRules = false;  // the profile lists extensions or name patterns
  bool nameMatched = false;
  bool contentTested = false;  // the profile has a content pattern
  bool contentMatched = false;
  std::uint64_t linesTested = 0;
  std::uint64_t linesMatched = 0;
};

// Never fails. The extension is what follows the first "." of the file name; only lines that end in
// the sample are tested, blank ones skipped.
FileClaim matchFileClaim(const CompiledFormat& format, std::u16string_view path, std::u16string_view sample);

}  // namespace qv
