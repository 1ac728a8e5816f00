#pragma once
// Reading a format profile file (UTF-8 JSON) into a definition and its diagnostics. The reader never
// stops at the first problem: it reads every member it can, reports each problem with its path, and
// leaves defaults where it cannot read.

#include <optional>
#include <string_view>

#include "formats/profile/FormatDefinition.h"
#include "formats/profile/FormatDiagnostic.h"

namespace qv {

inline constexpr std::size_t kMaxProfileTextBytes = 1'048'576;  // after a byte order mark
inline constexpr std::u16string_view kProfileTooLarge = u"The definition is larger than 1 MB";

struct ProfileReadResult {
  // Absent only when the text is too large, no JSON, no object, or of a newer schema.
  std::optional<FormatDefinition> definition;
  FormatDiagnostics diagnostics;  // the reader's, then the validation's
};

ProfileReadResult readFormatProfile(std::string_view utf8);

}  // namespace qv
