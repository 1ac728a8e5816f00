#pragma once
// Every key of settings.ini, written down once and in the file's order: its file key, its public key
// in the registry when it has one, the field of the record it fills, how the file reads and writes it,
// and its bounds. The file's reader and writer and the registry all walk this table. Defaults are
// those of a default-constructed Settings record.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/settings/Settings.h"
#include "core/settings/SettingsRegistry.h"

namespace qv {

class SettingsLineWriter;
struct SettingsMap;

// How the file holds a key's value.
enum class SettingsKeyForm : std::uint8_t {
  Flag,       // "0" or "1"
  Number,     // a whole number within the row's bounds
  Tenths,     // ten times a decimal fraction, within the row's bounds
  Text,       // any escaped text
  Character,  // a text of exactly one character
  Named,      // one of the public entry's names (in the file's own spelling)
  Group,      // a list or a set of keys with their own reader and writer
};

// The keys the file's reader and writer handle with code of their own, at the row's place.
enum class SettingsKeyGroup : std::uint8_t {
  None,
  Layout,  // "schema"
  MonitoredSources,
  LineModes,
  CustomTerminals,
  SearchHistory,  // the search terms and the global search terms
  AlertRules,
  FavoriteFolders,
  SearchSessions,
  MetricWatches,
  FavoriteFormats,
  AccessRules,
  PickerPlacement,
  WindowPlacement,
};

inline constexpr std::uint8_t kFileOnlyKey = 0xFF;

// The lists a group keeps besides the one its row names.
inline constexpr std::string_view kGlobalSearchHistoryPrefix = "search.globalHistory.";  // SearchHistory
inline constexpr std::string_view kFileAccessRulePrefix = "mcp.access.";                 // AccessRules
inline constexpr std::string_view kEventLogAccessRulePrefix = "mcp.eventLogAccess.";     // AccessRules

// The limits of the lists the file keeps, for its reader and its writer alike.
inline constexpr std::size_t kMaxMonitoredSources = 500;
inline constexpr std::size_t kMaxCustomTerminals = 8;
inline constexpr std::size_t kMaxAlertRules = 1000;
inline constexpr std::uint64_t kMaxFavoriteFolders = 1000;
inline constexpr std::size_t kMaxMetricWatches = 64;
inline constexpr std::size_t kMaxAccessRules = 1024;
inline constexpr std::size_t kMaxLegacyRoots = 32;
inline constexpr std::size_t kMaxSessionDescription = 200;
inline constexpr std::int64_t kMaxPlacementEdge = 100000;
inline constexpr std::int64_t kMaxLastWindowSeconds = 34560000;  // 400 days

struct SettingsKey {
  std::string_view fileKey;  // a group's prefix or first key
  SettingsKeyForm form = SettingsKeyForm::Group;
  SettingsKeyGroup group = SettingsKeyGroup::None;
  std::int64_t low = 0;  // the bounds of a number or tenths, both included
  std::int64_t high = 0;
  // Null for groups.
  void (*read)(const SettingsMap& map, const SettingsKey& key, Settings& settings) = nullptr;
  void (*write)(SettingsLineWriter& out, const SettingsKey& key, const Settings& settings) = nullptr;
  SettingEntry entry{};                  // an empty key: the file keeps it, the registry does not
  std::uint8_t position = kFileOnlyKey;  // the entry's place in the registry's list
  // Read after every other row, so its problem comes where readers have always listed it.
  bool readLast = false;

  bool isPublic() const { return !entry.key.empty(); }
};

std::span<const SettingsKey> settingsKeyTable();

// The public entries of the table in the registry's order.
std::span<const SettingEntry> publicSettingEntries();

}  // namespace qv
