// The escape-sequence parser and the screen on arbitrary output: the first two bytes pick a size, and a
// resize halfway through shows that no input or size can address a cell outside the grid. Afterwards the
// cursor lies on the screen, every row has its width, no half of a wide character stands alone, and
// the pending answers and the title stay within their limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "terminal/parser/VtParser.h"
#include "terminal/query/TerminalQueries.h"
#include "terminal/screen/TerminalScreen.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkScreen(const qv::TerminalScreen& screen) {
  check(screen.cursorCol() >= 0 && screen.cursorCol() < screen.cols());
  check(screen.cursorRow() >= 0 && screen.cursorRow() < screen.rows());
  check(screen.replies().size() <= qv::TerminalScreen::kMaxReplyBytes);
  check(screen.title().size() <= qv::TerminalScreen::kMaxTitle);
  check(screen.styles().size() <= qv::TerminalScreen::kMaxStyles);
  for (int row = 0; row < screen.rows(); ++row) {
    const auto line = screen.rowAt(row);
    check(line.count == static_cast<std::size_t>(screen.cols()));
    for (std::size_t col = 0; col < line.count; ++col) {
      check(line.cells[col].style < screen.styles().size());
      if (line.cells[col].width == 2) check(col + 1 < line.count && line.cells[col + 1].width == 0);
      if (line.cells[col].width == 0) check(col > 0 && line.cells[col - 1].width == 2);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  qv::TerminalScreen screen(data[0] % 120, data[1] % 60, qv::ScrollbackLimits{200, 64 * 1024});
  qv::VtParser parser;
  const std::size_t half = size / 2;
  for (std::size_t i = 2; i < size; ++i) {
    parser.feed(data[i], screen);
    if (i == half) screen.resize(data[1] % 90, data[0] % 40);
  }
  checkScreen(screen);
  qv::TerminalFrame frame;
  qv::captureTerminalFrame(screen, frame, {}, data[0]);
  check(frame.cells.size() == static_cast<std::size_t>(frame.cols) * static_cast<std::size_t>(frame.rows));
  return 0;
}
