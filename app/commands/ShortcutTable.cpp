#include "app/commands/ShortcutTable.h"

#include "core/base/Format.h"

namespace qv::app {

namespace {
constexpr std::uint8_t kC = kModCtrl;
constexpr std::uint8_t kCS = kModCtrl | kModShift;
constexpr std::uint8_t kCA = kModCtrl | kModAlt;
constexpr std::uint8_t kS = kModShift;
constexpr std::uint8_t kA = kModAlt;
constexpr std::uint8_t kNone = 0;
}  // namespace

const std::array<ShortcutEntry, 52> acceleratorTable = {{
    {40001, kC, 'O'},  {40002, kCS, 'O'},    {40694, kCS, 'N'},    {40003, kC, 'W'},     {40003, kC, 0x73},
    {40004, kCS, 'W'}, {40005, kCS, 'S'},    {40020, kC, 'C'},     {40020, kC, 0x2D},    {40021, kCS, 'C'},
    {40024, kC, 'A'},  {40025, kC, 'F'},     {40026, kNone, 0x72}, {40027, kS, 0x72},    {40028, kCS, 'F'},
    {40646, kCA, 'F'}, {40040, kNone, 0x74}, {40041, kS, 0x74},    {40061, kNone, 0x13}, {40042, kC, 0x24},
    {40043, kC, 0x23}, {40044, kCS, 'L'},    {40346, kA, 'Z'},     {40045, kCS, 'T'},    {40047, kC, 0xBB},
    {40047, kC, 0x6B}, {40048, kC, 0xBD},    {40048, kC, 0x6D},    {40049, kC, '0'},     {40049, kC, 0x60},
    {40050, kC, 'B'},  {40052, kCS, 'E'},    {40051, kCS, 'I'},    {40324, kC, 'J'},     {40304, kNone, 0x75},
    {40305, kS, 0x75}, {40306, kC, 'G'},     {40692, kCS, 'G'},    {40690, kA, 0x26},    {40691, kA, 0x28},
    {40120, kC, 0xDC}, {40121, kCS, 0xDC},   {40123, kC, 0x09},    {40123, kC, 0x22},    {40124, kCS, 0x09},
    {40124, kC, 0x21}, {40057, kNone, 0x77}, {40058, kS, 0x77},    {40130, kCS, 'A'},    {40344, kCS, 0xC0},
    {40133, kC, 0xBC}, {40141, kNone, 0x70},
}};

std::u16string keyName(std::uint16_t vk) {
  if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return std::u16string(1, char16_t(vk));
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
      return format(u"#{}", vk);
  }
}

std::u16string shortcutText(std::uint32_t commandId) {
  for (const ShortcutEntry& entry : acceleratorTable) {
    if (entry.commandId != commandId) continue;
    std::u16string text;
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
  if (!shortcut.empty()) text += u'\t' + shortcut;
  return text;
}

}  // namespace qv::app
