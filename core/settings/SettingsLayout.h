#pragma once
// The layouts of settings.ini: which one a file has, what an older one meant differently, and how
// the text of an older file is brought to the current layout before a save merges with it.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/Settings.h"
#include "core/settings/SettingsMap.h"

namespace qv {

// The file's "schema", 1 when absent; a file without any setting has the current layout. A value
// out of range is reported and read as 1; a newer layout is reported and read as it stands.
std::int64_t readSettingsLayout(const SettingsMap& map);

// Gives the record read from a file of `layout` what that layout's keys meant.
void migrateSettingsLayout(const SettingsMap& map, std::int64_t layout, Settings& settings);

// A text of an older layout with "schema" set to the current one and each key whose meaning changed
// holding the value it reads as; every other line is kept as it stands (comments and malformed lines
// are dropped, as the merge drops them). Texts of the current or a newer layout, and texts without
// settings, are returned unchanged.
std::string upgradeSettingsText(std::string_view text);

}  // namespace qv
