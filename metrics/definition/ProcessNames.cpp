/*
 * Cleans up process names: normalizeProcessName trims and checks a name, and stripInstanceNumber
 * removes a trailing "#" number. Both return a new string.
 */
#include "metrics/definition/ProcessNames.h"

#include <algorithm>

#include "core/text/find/CaseText.h"

namespace qv {
namespace {

constexpr std::size_t kMaxProcessName = 260;
constexpr std::u16string_view kRefusedCharacters = u"\\/()*?\"<>|:";

}  // namespace

std::u16string normalizeProcessName(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  // A bare ".exe" is kept as a name, and only one suffix goes: "a.exe.exe" becomes "a.exe".
  if (text.size() > 4 && equalsIgnoreCase(text.substr(text.size() - 4), u".exe")) text.remove_suffix(4);
  // The length is measured after trimming. An empty result stands for blank and refused names
  // alike.
  if (text.empty() || text.size() > kMaxProcessName) return {};
  if (text.find_first_of(kRefusedCharacters) != std::u16string_view::npos) return {};
  return std::u16string(text);
}

std::u16string stripInstanceNumber(std::u16string_view text) {
  const std::size_t hash = text.find(u'#');
  // The second test keeps "C#" whole; all_of is true for an empty range and would cut it to "C".
  if (hash == std::u16string_view::npos || hash + 1 == text.size()) return std::u16string(text);
  const std::u16string_view digits = text.substr(hash + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return std::u16string(text);
  return std::u16string(text.substr(0, hash));
}

}  // namespace qv
