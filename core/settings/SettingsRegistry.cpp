/*
 * Looks up public settings in the key table and resets or tidies their values as text, going
 * through each entry's own get and set.
 */
#include "core/settings/SettingsRegistry.h"

#include <algorithm>

#include "core/settings/SettingsKeyTable.h"

namespace qv {

std::span<const SettingEntry> SettingsRegistry::entries() {
  return publicSettingEntries();
}

const SettingEntry* SettingsRegistry::find(std::u16string_view key) {
  for (const auto& entry : entries()) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

const SettingEntry* SettingsRegistry::find(const char16_t* key) {
  return key ? find(std::u16string_view(key)) : nullptr;
}

std::u16string_view settingAppliesText(SettingApplies applies) {
  switch (applies) {
    case SettingApplies::Live:
      return u"live";
    case SettingApplies::NewViews:
      return u"new views";
    case SettingApplies::NextStart:
      return u"next start";
  }
  // Reached only by a value outside the enumerators.
  return u"live";
}

std::size_t restoreSettingDefaults(Settings& settings, std::span<const std::u16string_view> keys) {
  const Settings defaults;
  std::size_t changed = 0;
  for (const auto key : keys) {
    const SettingEntry* entry = SettingsRegistry::find(key);
    if (!entry) continue;
    const std::u16string text = entry->get(defaults);
    // Values are compared as text, so a key already at its default is neither set nor counted; a
    // set that fails is not counted either.
    if (text != entry->get(settings) && entry->set(settings, text)) ++changed;
  }
  return changed;
}

std::u16string normalizeSettingInput(std::u16string_view text, const SettingEntry& entry) {
  std::u16string result = trimSettingText(text);
  const bool digitsOnly = !result.empty() && std::all_of(result.begin(), result.end(),
                                                         [](char16_t c) { return c >= u'0' && c <= u'9'; });
  // For a duration "250" becomes "250ms", while "1s", "-5" and an empty text are passed on trimmed
  // for set to judge.
  if (entry.type == u"duration" && digitsOnly) result += u"ms";
  return result;
}

}  // namespace qv
