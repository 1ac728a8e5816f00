#pragma once
// Counter-set identifiers as the metric definitions keep them.

#include <string>
#include <string_view>

namespace qv {

// The lower-case 36-character form without braces ("{…}" loses them), or an empty text when the text
// is no GUID.
std::u16string normalizeGuid(std::u16string_view text);

}  // namespace qv
