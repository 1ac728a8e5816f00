#pragma once
// The read side of a screen: the frame to paint, the text of a selection, the word under a point and
// the next match of a search. Callers hold the session's mutex; every answer is a copy.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "terminal/query/TerminalFrame.h"
#include "terminal/screen/TerminalScreen.h"

namespace qv {

// Lines the view can scroll back: none while the alternate screen is shown.
std::int64_t scrollableLines(const TerminalScreen& screen);
// The scroll offset in effect: 0 on the alternate screen, never more than the scrollback holds.
std::int64_t effectiveOffset(const TerminalScreen& screen, std::int64_t scrollOffset);

void captureTerminalFrame(const TerminalScreen& screen, TerminalFrame& frame,
                          const TerminalSelection& selection, std::int64_t scrollOffset);
// CR LF between lines, except after a wrapped row whose text goes on in the next.
std::u32string selectionText(const TerminalScreen& screen, TerminalPos from, TerminalPos to, bool block);
// The first and last column of the word at that place; a separator gives its own column twice.
std::pair<std::int32_t, std::int32_t> wordBounds(const TerminalScreen& screen, std::int64_t line,
                                                 std::int32_t col);
// Case folds only ASCII letters without matchCase; a match never spans two rows and never wraps around.
TerminalFindResult findInScreen(const TerminalScreen& screen, std::u16string_view needle, TerminalPos start,
                                bool backwards, bool matchCase);

}  // namespace qv
