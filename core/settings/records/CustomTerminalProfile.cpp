/*
 * Tests a shell profile and an ssh destination against fixed limits on length and characters. The
 * two public checks don't depend on each other, and neither tells which rule failed.
 */
#include "core/settings/records/CustomTerminalProfile.h"

#include <algorithm>
#include <string_view>

namespace qv {
namespace {

bool profileHasControlCharacter(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 32 || c == 127; });
}

bool isSshDestinationCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         std::u16string_view(u"%-./:@[]_").find(c) != std::u16string_view::npos;
}

}  // namespace

bool isValidSshDestination(std::u16string_view text) {
  // The empty test has to come before front(), which is undefined on an empty view.
  if (text.empty() || text.size() > kMaxSshDestinationUnits || text.front() == u'-') return false;
  return std::all_of(text.begin(), text.end(), isSshDestinationCharacter);
}

bool isValidShellProfile(const CustomTerminalProfile& profile) {
  if (profile.name.empty() || profile.name.size() > kMaxTerminalNameUnits ||
      profileHasControlCharacter(profile.name))
    return false;
  const std::u16string& exe = profile.executable;
  if (exe.empty() || exe.size() > kMaxTerminalExecutableUnits || profileHasControlCharacter(exe))
    return false;
  // front() relies on the empty test above. "bash" fails here, "/bin/bash" passes.
  if (exe.find(u'"') != std::u16string::npos || exe.front() != u'/') return false;
  return profile.arguments.size() <= kMaxTerminalArgumentsUnits &&
         !profileHasControlCharacter(profile.arguments);
}

}  // namespace qv
