/*
 * Builds the light or dark colour record from one table that pairs a pointer to each colour member
 * with its two values. The place in the table also serves as the role's number, so the entries
 * have to stay in the order in which ThemeColors declares its members.
 */
#include "ui/theme/ThemeColors.h"

#include <array>
#include <cstdint>

namespace qv::ui {
namespace {

// The pointer to member names a field without naming a record, so one table can both fill and read
// any ThemeColors. Colours are 0xRRGGBB.
struct RolePair {
  QColor ThemeColors::*member;
  std::uint32_t light;
  std::uint32_t dark;
};

// One table for both themes, so a role cannot get a light value without its dark one.
constexpr std::array<RolePair, kThemeColorRoleCount> kRoles{{
    {&ThemeColors::window, 0xFAFAFA, 0x252526},        {&ThemeColors::panel, 0xF0F0F0, 0x2D2D30},
    {&ThemeColors::input, 0xFFFFFF, 0x1F1F1F},         {&ThemeColors::text, 0x1F2328, 0xE6E6E6},
    {&ThemeColors::textMuted, 0x656D76, 0x9D9D9D},     {&ThemeColors::textDisabled, 0xA0A6AD, 0x6E6E73},
    {&ThemeColors::border, 0xD0D7DE, 0x3F3F46},        {&ThemeColors::hover, 0xE3E8EE, 0x3E3E42},
    {&ThemeColors::pressed, 0xCCD5DF, 0x505056},       {&ThemeColors::selection, 0xCCE4F7, 0x264F78},
    {&ThemeColors::selectionText, 0x1F2328, 0xFFFFFF}, {&ThemeColors::accent, 0x0969DA, 0x3B8EEA},
    {&ThemeColors::onAccent, 0xFFFFFF, 0xFFFFFF},      {&ThemeColors::success, 0x1A7F37, 0x3FB950},
    {&ThemeColors::warning, 0x9A6700, 0xD29922},       {&ThemeColors::error, 0xCF222E, 0xF14C4C},
    {&ThemeColors::menuBar, 0xF0F0F0, 0x2D2D30},       {&ThemeColors::menu, 0xF9F9F9, 0x2B2B2E},
    {&ThemeColors::menuHot, 0xE3E8EE, 0x3E3E42},       {&ThemeColors::toolbar, 0xF0F0F0, 0x2D2D30},
    {&ThemeColors::tabStrip, 0xE9EBEE, 0x252526},      {&ThemeColors::tabActive, 0xFFFFFF, 0x37373C},
    {&ThemeColors::tabHover, 0xF3F4F6, 0x303034},      {&ThemeColors::header, 0xF1F3F5, 0x2D2D30},
    {&ThemeColors::headerHot, 0xE6EAEF, 0x38383D},     {&ThemeColors::headerPressed, 0xD8DEE4, 0x44444A},
    {&ThemeColors::headerText, 0x1F2328, 0xE6E6E6},    {&ThemeColors::textSubtle, 0x656D76, 0xB4B4B8},
    {&ThemeColors::headerBorder, 0xD0D7DE, 0x3F3F46},  {&ThemeColors::headerGlyph, 0x57606A, 0xC8C8CC},
    {&ThemeColors::list, 0xFAFAFA, 0x252526},          {&ThemeColors::listText, 0x1F2328, 0xE6E6E6},
}};

}  // namespace

ThemeColors buildThemeColors(bool dark) {
  ThemeColors colors;
  colors.dark = dark;
  // fromRgb() ignores the top byte and makes the colour opaque. The first entry in the dark theme,
  // 0x252526, gives red 37, green 37 and blue 38.
  for (const RolePair& role : kRoles) colors.*role.member = QColor::fromRgb(dark ? role.dark : role.light);
  return colors;
}

const QColor& themeColorRole(const ThemeColors& colors, int role) {
  // at() throws std::out_of_range for a number outside 0 to 31; a negative one becomes a huge
  // unsigned index and fails the same way.
  return colors.*kRoles.at(role).member;
}

}  // namespace qv::ui
