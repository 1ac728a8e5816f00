/*
 * Trims a label once and then tests the trimmed copy, so white space at the ends does not count
 * toward the length limit.
 */
#include "core/settings/McpDisplayName.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/CharClass.h"

namespace qv::mcp {

std::u16string trimDisplayName(std::u16string_view text) {
  return std::u16string(trimWideSpace(text));
}

SettingError checkDisplayName(std::u16string_view text) {
  const std::u16string trimmed = trimDisplayName(text);
  // The limit is in UTF-16 units: a character outside the basic plane uses two of the 64.
  if (trimmed.size() > kMaxDisplayNameUnits) return format(u"at most {} characters", kMaxDisplayNameUnits);
  if (std::any_of(trimmed.begin(), trimmed.end(), [](char16_t c) { return c < 32 || c == 127; })) {
    return std::u16string(u"no control characters");
  }
  return std::nullopt;
}

}  // namespace qv::mcp
