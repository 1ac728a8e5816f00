/*
 * Finds the settings a typed query matches, by plain substring search. The query is lowered and
 * cut into words once; then each searchable item is flattened into one lowered string, and it
 * matches when that string contains all the words, in any order. Pages and items are walked in
 * order, because a section heading applies to the items after it.
 */
#include "app/settingssearch/SettingsSearch.h"

#include <algorithm>

#include "core/text/find/CaseText.h"

namespace qv::app {

namespace {

std::vector<std::u16string> queryWords(std::u16string_view query) {
  const std::u16string lowered = toLowerCopy(query);
  std::vector<std::u16string> words;
  std::size_t at = 0;
  while (at < lowered.size()) {
    // At the last word find_first_of gives npos; min caps it at the size, as npos + 1 would wrap
    // to 0 and start the loop again.
    const std::size_t end = std::min(lowered.find_first_of(u" \t", at), lowered.size());
    if (end > at) words.emplace_back(lowered.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::u16string searchTextOf(const std::u16string& caption, const std::u16string& section,
                            const SettingsCatalogueItem& item) {
  // The joining spaces keep a word from matching across two fields.
  std::u16string text = caption + u" " + section + u" " + item.label.value_or(u"");
  for (const auto* part : {&item.note, &item.key, &item.furtherText, &item.keywords}) {
    if (*part) text += u" " + **part;
  }
  for (const std::u16string& choice : item.choices) text += u" " + choice;
  return toLowerCopy(text);
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> searchSettingsCatalogue(const SettingsCatalogue& catalogue,
                                                                         std::u16string_view query) {
  std::vector<std::pair<std::size_t, std::size_t>> matches;
  const std::vector<std::u16string> words = queryWords(query);
  // all_of is true for an empty list, so a blank query would otherwise match every searchable
  // item.
  if (words.empty()) return matches;
  for (std::size_t page = 0; page < catalogue.size(); ++page) {
    // Declared per page, so a heading does not carry over to the next page.
    std::u16string section;
    const auto& items = catalogue[page].items;
    for (std::size_t index = 0; index < items.size(); ++index) {
      const SettingsCatalogueItem& item = items[index];
      if (item.kind == kSettingsSection) {
        section = item.label.value_or(u"");
        continue;
      }
      if (item.kind == kSettingsNotSearchable) continue;
      const std::u16string text = searchTextOf(catalogue[page].caption, section, item);
      const bool all = std::all_of(words.begin(), words.end(), [&](const std::u16string& word) {
        return text.find(word) != std::u16string::npos;
      });
      if (all) matches.emplace_back(page, index);
    }
  }
  return matches;
}

}  // namespace qv::app
