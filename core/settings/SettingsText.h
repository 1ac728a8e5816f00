#pragma once
// Writing a settings record as the text of settings.ini, in the file's key order.

#include <string>

#include "core/settings/Settings.h"

namespace qv {

inline constexpr std::string_view kSettingsHeaderLine = "# Varnek settings (UTF-8, key=value)";

// UTF-8, one key=value line per key, each ending in a line feed.
std::string writeSettingsText(const Settings& settings);

// The merge base right after reading. When the file still held access roots of the older form,
// the base claims no access rules at all, so the rules made from those roots count as this
// process's change and reach the file on its first save.
std::string migrateInvestigationRoots(const Settings& settings);

}  // namespace qv
