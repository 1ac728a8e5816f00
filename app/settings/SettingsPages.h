#pragma once
// The pages of the settings window as one constant table: each page is a list of items, and the window
// turns each item into a row. An item with a settings key edits that key through its registry entry;
// an item without one is a host item, served by number through ISettingsHost.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

enum class SettingsItemKind : std::uint8_t { Heading = 0, Note, Check, Choice, Number, Text, Button, Path };

struct SettingsChoice {
  std::u16string_view value;  // what the settings key stores
  std::u16string_view text;   // what the list shows
};

struct SettingsItem {
  SettingsItemKind kind = SettingsItemKind::Note;
  std::u16string_view key;  // empty for a host item
  std::u16string_view label;
  std::u16string_view note;
  std::span<const SettingsChoice> choices;
  std::u16string_view unit;
  std::uint8_t host = 0;  // 0: none
  std::u16string_view words;
};

struct SettingsPage {
  std::u16string_view id;
  std::u16string_view name;
  std::span<const SettingsItem> items;
  std::u16string_view helpTopic;  // the Help page F1 and Help open on this page
};

std::span<const SettingsPage> settingsPages();

// The index of the page with exactly this id; nothing when no page has it.
std::optional<std::size_t> settingsPageIndex(std::u16string_view id);

// The label of the first item that edits `key`, else the key itself.
std::u16string settingLabel(std::u16string_view key);

// (page, item) of every item whose page, heading, label, note, key, unit, words or choices hold every
// word of `text`, ignoring case.
std::vector<std::pair<std::size_t, std::size_t>> searchSettingsPages(std::u16string_view text);

}  // namespace qv::app
