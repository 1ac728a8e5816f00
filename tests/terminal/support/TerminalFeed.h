#pragma once
// Feeding text to a parser and screen in tests, and reading a screen back as text.

#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "terminal/parser/VtParser.h"
#include "terminal/screen/TerminalScreen.h"

namespace qv::test {

inline void feedBytes(VtParser& parser, VtHandler& handler, std::string_view bytes) {
  for (char c : bytes) parser.feed(static_cast<std::uint8_t>(c), handler);
}

// A screen with its own parser, fed like the session feeds it.
struct FedScreen {
  FedScreen(int cols, int rows, ScrollbackLimits limits = {}) : screen(cols, rows, limits) {}
  FedScreen& operator<<(std::string_view bytes) {
    feedBytes(parser, screen, bytes);
    return *this;
  }
  // The text of a screen row as UTF-8, second halves of wide characters left out, trailing blanks cut.
  std::string row(int index) const;
  TerminalCell cell(int col, int row) const { return screen.rowAt(row).cells[col]; }
  const TerminalStyle& styleAt(int col, int row) const { return screen.style(cell(col, row).style); }

  VtParser parser;
  TerminalScreen screen;
};

inline std::string lineText(const TerminalLineView& view) {
  std::string out;
  for (std::size_t i = 0; i < view.count; ++i) {
    if (view.cells[i].width != 0) appendCodePointUtf8(out, view.cells[i].codepoint);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline std::string FedScreen::row(int index) const {
  return lineText(screen.rowAt(index));
}

}  // namespace qv::test
