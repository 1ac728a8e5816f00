#pragma once
// What the themed painter draws for one menu item: the text before the first tab, the shortcut
// after it, and the item's kind.

#include <QIcon>

#include <string>
#include <string_view>

namespace qv::ui {

struct MenuItemData {
  std::u16string text;
  std::u16string shortcut;
  bool separator = false;
  bool hasSubmenu = false;
  QIcon bitmap;

  // The character after a single "&" (a doubled "&" is a literal one), lower-cased; 0 for none.
  char16_t mnemonic() const;
};

// Splits an item's string at its first tab into text and shortcut.
MenuItemData splitMenuItemText(std::u16string_view itemText);

}  // namespace qv::ui
