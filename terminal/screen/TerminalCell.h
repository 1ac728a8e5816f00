#pragma once
// The pieces of a terminal's display: cells, rows, interned attribute sets and positions.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// A colour keeps its kind in bits 24-25: 0 the default colour, 1 a palette index (bits 0-7), 2 a direct
// colour (red 16-23, green 8-15, blue 0-7).
namespace terminal_color {
constexpr std::uint32_t kDefault = 0;
constexpr std::uint32_t kPaletteKind = 1U << 24;
constexpr std::uint32_t kDirectKind = 2U << 24;
constexpr std::uint32_t palette(std::uint32_t index) {
  return kPaletteKind | (index & 0xFFU);
}
constexpr std::uint32_t direct(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return kDirectKind | (r & 0xFFU) << 16 | (g & 0xFFU) << 8 | (b & 0xFFU);
}
constexpr std::uint32_t kind(std::uint32_t color) {
  return color >> 24 & 3U;
}
}  // namespace terminal_color

namespace terminal_flags {
constexpr std::uint16_t kBold = 0x01;
constexpr std::uint16_t kFaint = 0x02;
constexpr std::uint16_t kItalic = 0x04;
constexpr std::uint16_t kUnderline = 0x08;
constexpr std::uint16_t kBlink = 0x10;
constexpr std::uint16_t kInverse = 0x20;
constexpr std::uint16_t kConcealed = 0x40;
constexpr std::uint16_t kCrossedOut = 0x80;
}  // namespace terminal_flags

struct TerminalCell {
  char32_t codepoint = U' ';
  std::uint16_t style = 0;
  // 1 a normal cell, 2 the first half of a wide character, 0 its second half.
  std::uint8_t width = 1;

  bool operator==(const TerminalCell&) const = default;
};

struct TerminalRow {
  std::vector<TerminalCell> cells;
  // The row's text went on to the next row because the cursor wrapped at its end.
  bool wrapped = false;
};

struct TerminalStyle {
  std::uint32_t fg = terminal_color::kDefault;
  std::uint32_t bg = terminal_color::kDefault;
  std::uint16_t flags = 0;

  bool operator==(const TerminalStyle&) const = default;
  // Exact: 26 bits of each colour and the flags above them.
  std::uint64_t key() const {
    return (fg & 0x3FFFFFFULL) | (bg & 0x3FFFFFFULL) << 26 | static_cast<std::uint64_t>(flags) << 52;
  }
};

struct ScrollbackLimits {
  std::uint64_t maxLines = 10000;
  std::uint64_t maxBytes = 8388608;
};

// A position by absolute line number (it stays while the row moves into the scrollback) and column.
struct TerminalPos {
  std::int64_t line = 0;
  std::int32_t col = 0;

  auto operator<=>(const TerminalPos&) const = default;
};

// A read-only view of one row; empty (no cells) when the row does not exist.
struct TerminalLineView {
  const TerminalCell* cells = nullptr;
  std::size_t count = 0;
  bool wrapped = false;

  bool empty() const { return cells == nullptr; }
};

}  // namespace qv
