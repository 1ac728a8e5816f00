/*
 * Splits a menu item's string into text and shortcut and finds the mnemonic in the text.
 */
#include "ui/menus/MenuItemData.h"

#include <QChar>

namespace qv::ui {

char16_t MenuItemData::mnemonic() const {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    // A doubled "&" is skipped as a pair: "Save && E&xit" gives 'x'. A lone "&" at the end gives
    // 0.
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return static_cast<char16_t>(QChar(text[i + 1]).toLower().unicode());
  }
  return 0;
}

MenuItemData splitMenuItemText(std::u16string_view itemText) {
  MenuItemData data;
  const std::size_t tab = itemText.find(u'\t');
  // Without a tab, substr(0, npos) takes the whole string.
  data.text = std::u16string(itemText.substr(0, tab));
  if (tab != std::u16string_view::npos) data.shortcut = std::u16string(itemText.substr(tab + 1));
  return data;
}

}  // namespace qv::ui
