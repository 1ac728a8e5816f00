// The session's locked questions to its screen.
#include <algorithm>

#include "core/text/utf/Utf.h"
#include "terminal/query/TerminalQueries.h"
#include "terminal/session/TerminalSession.h"

namespace qv {

bool TerminalSession::hasSize(std::int32_t cols, std::int32_t rows) const {
  return withScreen([&](const TerminalScreen& s) { return s.cols() == cols && s.rows() == rows; });
}

std::u16string TerminalSession::title() const {
  const std::u32string title = withScreen([](const TerminalScreen& s) { return s.title(); });
  std::string utf8;
  for (char32_t c : title) appendCodePointUtf8(utf8, c);
  return utf8ToUtf16(utf8);
}

TerminalSession::ScrollRange TerminalSession::scrollRange() const {
  return withScreen([](const TerminalScreen& s) { return ScrollRange{scrollableLines(s), s.rows()}; });
}

TerminalSession::LineCounts TerminalSession::lineCounts() const {
  return withScreen([](const TerminalScreen& s) {
    return LineCounts{scrollableLines(s), s.linesScrolledOff()};
  });
}

TerminalSession::Viewport TerminalSession::viewport(std::int64_t scrollOffset) const {
  return withScreen([&](const TerminalScreen& s) {
    const std::int64_t lines = scrollableLines(s);
    const auto scrolled = static_cast<std::int64_t>(s.linesScrolledOff());
    const auto held = static_cast<std::int64_t>(s.scrollbackSize());
    return Viewport{lines, s.linesScrolledOff(), s.rows(),
                    scrolled - std::min(held, std::max<std::int64_t>(scrollOffset, 0))};
  });
}

TerminalPos TerminalSession::positionAt(std::int32_t viewRow, std::int32_t viewCol,
                                        std::int64_t scrollOffset) const {
  return withScreen([&](const TerminalScreen& s) {
    const std::int64_t offset = effectiveOffset(s, scrollOffset);
    const std::int32_t row = std::clamp(viewRow, 0, s.rows() - 1);
    const std::int32_t col = std::clamp(viewCol, 0, s.cols() - 1);
    return TerminalPos{static_cast<std::int64_t>(s.linesScrolledOff()) + row - offset, col};
  });
}

std::u32string TerminalSession::selectionText(const TerminalSelection& selection) const {
  return withScreen([&](const TerminalScreen& s) {
    return qv::selectionText(s, selection.anchor, selection.end, selection.block);
  });
}

std::pair<std::int32_t, std::int32_t> TerminalSession::wordBounds(TerminalPos position) const {
  return withScreen([&](const TerminalScreen& s) { return qv::wordBounds(s, position.line, position.col); });
}

TerminalFindResult TerminalSession::find(std::u16string_view needle, bool backwards, bool matchCase,
                                         const TerminalSelection& selection) const {
  return withScreen([&](const TerminalScreen& s) {
    TerminalPos start;
    if (selection.active && selection.fromFind) {
      start =
          backwards ? std::min(selection.anchor, selection.end) : std::max(selection.anchor, selection.end);
    } else if (backwards) {
      start = {static_cast<std::int64_t>(s.linesScrolledOff()) + s.rows(), 0};
    } else {
      start = {s.firstLine(), -1};
    }
    return findInScreen(s, needle, start, backwards, matchCase);
  });
}

TerminalSelection TerminalSession::fullRange() const {
  return withScreen([](const TerminalScreen& s) {
    const auto scrolled = static_cast<std::int64_t>(s.linesScrolledOff());
    const std::int64_t first = s.alternateActive() ? scrolled : s.firstLine();
    return TerminalSelection{{first, 0}, {scrolled + s.rows() - 1, s.cols() - 1}, false, true, false};
  });
}

void TerminalSession::captureFrame(TerminalFrame& frame, const TerminalSelection& selection,
                                   std::int64_t scrollOffset) const {
  withScreen([&](const TerminalScreen& s) {
    captureTerminalFrame(s, frame, selection, scrollOffset);
    return 0;
  });
}

TerminalSession::InputModes TerminalSession::inputModes() const {
  return withScreen([](const TerminalScreen& s) {
    return InputModes{s.applicationCursorKeys(), s.bracketedPaste(), s.focusEvents()};
  });
}

}  // namespace qv
