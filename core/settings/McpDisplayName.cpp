#include "core/settings/McpDisplayName.h"

#include <algorithm>
#include <cwctype>

#include "core/base/Format.h"

namespace qv::mcp {
namespace {

bool isSpace(char16_t c) {
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}

}  // namespace

std::u16string trimDisplayName(std::u16string_view text) {
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  return std::u16string(text);
}

SettingError checkDisplayName(std::u16string_view text) {
  const std::u16string trimmed = trimDisplayName(text);
  if (trimmed.size() > kMaxDisplayNameUnits) return format(u"at most {} characters", kMaxDisplayNameUnits);
  if (std::any_of(trimmed.begin(), trimmed.end(), [](char16_t c) { return c < 32 || c == 127; })) {
    return std::u16string(u"no control characters");
  }
  return std::nullopt;
}

}  // namespace qv::mcp
