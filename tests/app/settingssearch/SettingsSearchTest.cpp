/*
 * Checks the settings search against a small hand-made catalogue. A result is a list of pairs,
 * page index then item index, in catalogue order. All the words of a query must match one item,
 * but they may come from different places: its label, key, note, choices or keywords, the page
 * caption, or the section heading above it.
 */
#include "app/settingssearch/SettingsSearch.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

using Matches = std::vector<std::pair<std::size_t, std::size_t>>;

SettingsCatalogueItem item(int kind, std::optional<std::u16string> key, std::u16string label,
                           std::optional<std::u16string> note = std::nullopt,
                           std::vector<std::u16string> choices = {},
                           std::optional<std::u16string> keywords = std::nullopt) {
  SettingsCatalogueItem made;
  made.kind = kind;
  made.key = std::move(key);
  made.label = std::move(label);
  made.note = std::move(note);
  made.choices = std::move(choices);
  made.keywords = std::move(keywords);
  return made;
}

// The expected pairs count positions here, headings included: single instance is {0, 1}, the theme
// {1, 0} and the font size {1, 2}. Inserting an item shifts them.
SettingsCatalogue sampleCatalogue() {
  const auto startupSection = item(kSettingsSection, {}, u"Start-up");
  const auto singleInstance = item(kSettingsValue, u"general.singleInstance",
                                   u"Open files in the running window", std::nullopt, {}, u"single instance");
  const auto banner = item(kSettingsNotSearchable, {}, u"Single instance banner");
  const auto theme = item(kSettingsValue, u"appearance.theme", u"Theme", u"Applies at once",
                          {u"Follow the desktop", u"Light", u"Dark"});
  const auto fontSection = item(kSettingsSection, {}, u"Fonts");
  const auto fontSize = item(kSettingsValue, u"viewer.fontSize", u"Size");
  return {{u"general", u"General", {startupSection, singleInstance, banner}},
          {u"appearance", u"Appearance", {theme, fontSection, fontSize}}};
}

TEST(SettingsSearch, WordsMatchIgnoringCaseAndSeparators) {
  const SettingsCatalogue catalogue = sampleCatalogue();
  // For "appearance fonts size" the caption gives the first word, the section the second and the
  // label the third, so {1, 2} matches. The theme stands before the Fonts heading and does not.
  const std::pair<std::u16string, Matches> cases[] = {
      {u"single    INSTANCE", {{0, 1}}},      // keywords; the not-searchable item is skipped
      {u"   \t ", {}},                        // no words
      {u"dark", {{1, 0}}},                    // a choice
      {u"appearance fonts size", {{1, 2}}},   // caption and the current section
      {u"start-up", {{0, 1}}},                // the section heading itself is not matched
      {u"general.singleinstance", {{0, 1}}},  // the key
      {u"applies", {{1, 0}}},                 // the note
      {u"fonts", {{1, 2}}},
      {u"theme missing", {}},
  };
  for (const auto& [query, expected] : cases) {
    EXPECT_EQ(searchSettingsCatalogue(catalogue, query), expected) << std::string(query.begin(), query.end());
  }
}

TEST(SettingsSearch, SectionResetsAtEachPage) {
  SettingsCatalogue catalogue = sampleCatalogue();
  // Page 1's first item comes before its section heading: page 0's "Start-up" must not leak into it.
  EXPECT_EQ(searchSettingsCatalogue(catalogue, u"start-up theme"), Matches{});
}

}  // namespace
}  // namespace qv::app
