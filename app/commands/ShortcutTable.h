#pragma once
// The keyboard shortcuts of the main window, the text a menu item shows for its shortcut, and the
// names of keys. Keys are Windows virtual-key codes, so that the table and the names stay the same
// on every platform; the accelerators turn them into Qt key sequences.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::app {

// Modifier bits of a shortcut, as accelerator records carry them.
inline constexpr std::uint8_t kModShift = 0x04;
inline constexpr std::uint8_t kModCtrl = 0x08;
inline constexpr std::uint8_t kModAlt = 0x10;

struct ShortcutEntry {
  std::uint32_t commandId;
  std::uint8_t modifiers;
  std::uint16_t virtualKey;
};

// In this order; an id may have several entries, and the first one is the shortcut it shows.
extern const std::array<ShortcutEntry, 52> acceleratorTable;

// The name of a virtual key ("F5", "PgDn", "Num +", "#37" for a key without a name).
std::u16string keyName(std::uint16_t virtualKey);
// "Ctrl+", "Shift+", "Alt+" (in that order, for the bits set) and the key name of the id's first
// entry; empty when no entry has the id.
std::u16string shortcutText(std::uint32_t commandId);
// The label, a tab and the shortcut text; the label alone when the id has no shortcut.
std::u16string menuTextWithShortcut(std::u16string_view label, std::uint32_t commandId);

}  // namespace qv::app
