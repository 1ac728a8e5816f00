#pragma once
// The text search over the settings catalogue of the settings window: every word of the query must
// occur, ignoring case, in an item's page caption, section, label, note, key, further text,
// keywords or choices.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::app {

enum SettingsCatalogueKind : int { kSettingsSection = 0, kSettingsNotSearchable = 1, kSettingsValue = 2 };

struct SettingsCatalogueItem {
  int kind = kSettingsValue;
  std::optional<std::u16string> key;
  std::optional<std::u16string> label;
  std::optional<std::u16string> note;
  std::vector<std::u16string> choices;
  std::optional<std::u16string> furtherText;
  std::optional<std::u16string> keywords;
};

struct SettingsCataloguePage {
  std::u16string id;
  std::u16string caption;
  std::vector<SettingsCatalogueItem> items;
};

using SettingsCatalogue = std::vector<SettingsCataloguePage>;

// (page index, item index) of every matching item, in catalogue order; nothing for a query
// without words.
std::vector<std::pair<std::size_t, std::size_t>> searchSettingsCatalogue(const SettingsCatalogue& catalogue,
                                                                         std::u16string_view query);

}  // namespace qv::app
