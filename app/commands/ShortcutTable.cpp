/*
 * Holds the fixed list that ties commands to key combinations and derives the shortcut texts from
 * it. A menu text is built in steps: the command id is looked up in the table, the modifier bits
 * become prefixes, and the virtual-key code becomes a name. Because the texts come from the same
 * rows, a changed row changes the text shown as well.
 */
#include "app/commands/ShortcutTable.h"

#include "app/commands/CommandIds.h"
#include "core/base/Format.h"

namespace qv::app {

namespace {
// Each modifier is a bit of its own, so combinations are plain ORs (kCS is 0x08 | 0x04 = 0x0C) and
// shortcutText can test every bit separately.
constexpr std::uint8_t kC = kModCtrl;
constexpr std::uint8_t kCS = kModCtrl | kModShift;
constexpr std::uint8_t kCA = kModCtrl | kModAlt;
constexpr std::uint8_t kS = kModShift;
constexpr std::uint8_t kA = kModAlt;
constexpr std::uint8_t kNone = 0;
}  // namespace

// Row order matters where a command repeats: kClose shows Ctrl+W because that row stands before
// the one with 0x73. The array size is part of the type here and in the header, so both change
// when a row is added; with too few rows the rest would be zero-filled entries.
const std::array<ShortcutEntry, 52> acceleratorTable = {{
    {cmd::kOpen, kC, 'O'},
    {cmd::kOpenFolder, kCS, 'O'},
    {cmd::kNewLinkedWindow, kCS, 'N'},
    {cmd::kClose, kC, 'W'},
    {cmd::kClose, kC, 0x73},
    {cmd::kCloseAll, kCS, 'W'},
    {cmd::kExport, kCS, 'S'},
    {cmd::kCopy, kC, 'C'},
    {cmd::kCopy, kC, 0x2D},
    {cmd::kCopyWithLineNumbers, kCS, 'C'},
    {cmd::kSelectAll, kC, 'A'},
    {cmd::kFind, kC, 'F'},
    {cmd::kFindNext, kNone, 0x72},
    {cmd::kFindPrevious, kS, 0x72},
    {cmd::kFindInAllOpenFiles, kCS, 'F'},
    {cmd::kAdvancedSearch, kCA, 'F'},
    {cmd::kGoLive, kNone, 0x74},
    {cmd::kPause, kS, 0x74},
    {cmd::kToggleLive, kNone, 0x13},
    {cmd::kGoToBeginning, kC, 0x24},
    {cmd::kGoToEnd, kC, 0x23},
    {cmd::kLineNumbers, kCS, 'L'},
    {cmd::kWordWrap, kA, 'Z'},
    {cmd::kObservationTime, kCS, 'T'},
    {cmd::kBiggerFont, kC, 0xBB},
    {cmd::kBiggerFont, kC, 0x6B},
    {cmd::kSmallerFont, kC, 0xBD},
    {cmd::kSmallerFont, kC, 0x6D},
    {cmd::kResetFontSize, kC, '0'},
    {cmd::kResetFontSize, kC, 0x60},
    {cmd::kExplorer, kC, 'B'},
    {cmd::kFocusExplorer, kCS, 'E'},
    {cmd::kInspector, kCS, 'I'},
    {cmd::kBottomPanel, kC, 'J'},
    {cmd::kNextPane, kNone, 0x75},
    {cmd::kPreviousPane, kS, 0x75},
    {cmd::kGoToLine, kC, 'G'},
    {cmd::kGoToTime, kCS, 'G'},
    {cmd::kPreviousRecord, kA, 0x26},
    {cmd::kNextRecord, kA, 0x28},
    {cmd::kSplitRight, kC, 0xDC},
    {cmd::kSplitDown, kCS, 0xDC},
    {cmd::kNextTab, kC, 0x09},
    {cmd::kNextTab, kC, 0x22},
    {cmd::kPreviousTab, kCS, 0x09},
    {cmd::kPreviousTab, kC, 0x21},
    {cmd::kNextAlert, kNone, 0x77},
    {cmd::kPreviousAlert, kS, 0x77},
    {cmd::kAddAlert, kCS, 'A'},
    {cmd::kNewTerminal, kCS, 0xC0},
    {cmd::kSettings, kC, 0xBC},
    {cmd::kHelp, kNone, 0x70},
}};

std::u16string keyName(std::uint16_t vk) {
  // The codes of digits and capital letters equal their character codes, so 0x41 is simply the
  // text "A".
  if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return std::u16string(1, char16_t(vk));
  // F1 is 0x70, so subtracting 0x6F gives the number: 0x74 becomes F5 and 0x87 becomes F24.
  if (vk >= 0x70 && vk <= 0x87) return format(u"F{}", vk - 0x6F);
  switch (vk) {
    case 0x09:
      return u"Tab";
    case 0x13:
      return u"Pause";
    case 0x21:
      return u"PgUp";
    case 0x22:
      return u"PgDn";
    case 0x23:
      return u"End";
    case 0x24:
      return u"Home";
    case 0x26:
      return u"Up";
    case 0x28:
      return u"Down";
    case 0x2D:
      return u"Ins";
    case 0x60:
      return u"Num 0";
    case 0x6B:
      return u"Num +";
    case 0x6D:
      return u"Num -";
    case 0xBB:
      // A word keeps the joined text readable: "Ctrl+Plus" instead of "Ctrl++".
      return u"Plus";
    case 0xBC:
      return u",";
    case 0xBD:
      return u"Minus";
    case 0xC0:
      return u"`";
    case 0xDC:
      return u"\\";
    default:
      // The code is written in decimal, so 0x25 gives "#37".
      return format(u"#{}", vk);
  }
}

std::u16string shortcutText(std::uint32_t commandId) {
  for (const ShortcutEntry& entry : acceleratorTable) {
    // The first matching row returns from inside the loop, so later rows of the same command never
    // reach the text.
    if (entry.commandId != commandId) continue;
    std::u16string text;
    // The order of these three tests fixes the order of the prefixes: the row of kOpenFolder gives
    // "Ctrl+Shift+O".
    if (entry.modifiers & kModCtrl) text += u"Ctrl+";
    if (entry.modifiers & kModShift) text += u"Shift+";
    if (entry.modifiers & kModAlt) text += u"Alt+";
    return text + keyName(entry.virtualKey);
  }
  return {};
}

std::u16string menuTextWithShortcut(std::u16string_view label, std::uint32_t commandId) {
  std::u16string text(label);
  const std::u16string shortcut = shortcutText(commandId);
  // The tab is added only together with a shortcut, so a command without one leaves no trailing
  // tab. The label "Close" with kClose gives "Close", a tab and "Ctrl+W".
  if (!shortcut.empty()) text += u'\t' + shortcut;
  return text;
}

}  // namespace qv::app
