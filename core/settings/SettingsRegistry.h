#pragma once
// The table of every public setting: its key, type, allowed values, description, when a change
// takes effect, and how its value is read from and written into a settings record as text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/settings/SettingValues.h"
#include "core/settings/Settings.h"

namespace qv {

enum class SettingApplies : std::uint8_t { Live = 0, NewViews = 1, NextStart = 2 };

struct SettingEntry {
  std::u16string_view key;
  std::u16string_view type;  // bool, int, enum, string, number, duration
  std::u16string_view allowed;
  std::u16string_view description;
  std::u16string (*get)(const Settings& settings);
  // On failure the record is left unchanged and the message is returned.
  Checked<void> (*set)(Settings& settings, std::u16string_view text);
  SettingApplies applies;
};

class SettingsRegistry {
 public:
  static constexpr std::size_t kEntryCount = 94;

  static std::span<const SettingEntry> entries();
  // Exact, case-sensitive comparison over the whole key.
  static const SettingEntry* find(std::u16string_view key);
  static const SettingEntry* find(const char16_t* key);  // a null key finds nothing
};

// "live", "new views" or "next start".
std::u16string_view settingAppliesText(SettingApplies applies);

// Sets each known key whose text differs from the default's back to the default; returns how many
// changed. Unknown keys are skipped.
std::size_t restoreSettingDefaults(Settings& settings, std::span<const std::u16string_view> keys);

// What a typed numeric field hands to `set`: trimmed, and bare digits of a duration key get "ms".
std::u16string normalizeSettingInput(std::u16string_view text, const SettingEntry& entry);

}  // namespace qv
