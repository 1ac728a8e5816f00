#pragma once
// Reading settings.ini: UTF-8 key=value lines into a settings record, with a list of what could
// not be used.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings/Settings.h"
#include "core/settings/SettingsMap.h"

namespace qv {

inline constexpr std::string_view kSettingsFileName = "settings.ini";
inline constexpr std::uint64_t kMaxSettingsFileBytes = 16ull << 20;

// Starts from the defaults and never fails: every value it cannot use becomes a problem (when a
// list is given) or is ignored.
Settings readSettings(std::string_view text, SettingsProblems* problems);

// Canonical, unique, at most kMaxFavoriteFormats; texts that name no format are dropped.
inline constexpr std::size_t kMaxFavoriteFormats = 16;
std::vector<std::u16string> normalizeFavoriteFormats(const std::vector<std::u16string>& texts);

}  // namespace qv
