// The caret motions of the log view's keys: by character, by word, to the ends of a line or row and of
// the document.

#include <algorithm>
#include <cctype>

#include "app/views/caret/CaretLineModel.h"
#include "app/views/navigation/TextNavigator.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

enum class WordClass : std::uint8_t { Space = 0, Word = 1, Other = 2 };

WordClass wordClassOf(char16_t unit) {
  if (unit >= 0x80) return WordClass::Word;
  const int c = static_cast<int>(unit);
  if (std::isspace(c) != 0) return WordClass::Space;
  if (std::isalnum(c) != 0 || unit == u'_') return WordClass::Word;
  return WordClass::Other;
}

std::size_t afterCharacter(const LineOffsets& line, std::size_t unit) {
  ++unit;
  while (unit < line.text.size() && isLowSurrogate(line.text[unit])) ++unit;
  return unit;
}

}  // namespace

Status CaretLineModel::characterBack(std::uint64_t position, std::uint64_t& target) {
  position = std::clamp(position, line_.start, line_.loadedEnd);
  target = position;
  if (position > line_.start) {
    std::size_t unit = line_.unitAt(position);
    if (unit == 0 && !line_.windowAtStart()) {
      // The window begins at the caret: load the stretch before it.
      if (const Status read = readAround(line_, position - 1); !read) return read;
      unit = line_.unitAt(position);
    }
    target = unit == 0 ? line_.start + line_.windowOffset
                       : line_.byteOffsetOf(line_.backOverLowSurrogates(unit - 1));
    return ok();
  }
  if (line_.start <= scanner_.dataStart()) return ok();
  auto previous = scanner_.prevLineStart(line_.start);
  if (!previous) return previous.error();
  if (const Status read = readLine(*previous, LineRequest::AroundEnd, 0, other_); !read) return read;
  if (other_.hasTerminator()) {
    target = other_.textEnd;
  } else {
    target = other_.text.empty() ? other_.start
                                 : other_.byteOffsetOf(other_.backOverLowSurrogates(other_.text.size() - 1));
  }
  return ok();
}

Status CaretLineModel::characterForward(std::uint64_t position, std::uint64_t& target, bool& affinity) {
  position = std::clamp(position, line_.start, line_.loadedEnd);
  std::size_t unit = line_.unitAt(position);
  if (unit >= line_.text.size() && !line_.reachesEnd()) {
    if (const Status read = readAround(line_, position); !read) return read;
    unit = line_.unitAt(position);
  }
  if (unit < line_.text.size()) {
    const std::size_t next = afterCharacter(line_, unit);
    target = line_.byteOffsetOf(next);
    affinity = next >= line_.text.size() && line_.reachesEnd() && continuesBeforeEnd(line_);
    return ok();
  }
  target = position;
  affinity = view_.caretAffinity;
  if (line_.next >= dataEnd()) return ok();
  affinity = false;
  if (line_.hasTerminator()) {
    target = line_.next;
    return ok();
  }
  // The next piece is the rest of the same line: its boundary is where the caret already shows.
  if (const Status read = readLine(line_.next, LineRequest::AroundStart, 0, other_); !read) return read;
  const std::size_t next = other_.text.empty() ? 0 : afterCharacter(other_, 0);
  target = other_.byteOffsetOf(next);
  affinity = next >= other_.text.size() && other_.reachesEnd() && continuesBeforeEnd(other_);
  return ok();
}

Status CaretLineModel::moveByCharacter(int direction, bool extend) {
  if (!extend && view_.caret != view_.anchor) {
    const std::uint64_t edge =
        direction < 0 ? std::min(view_.caret, view_.anchor) : std::max(view_.caret, view_.anchor);
    return placeCaret(edge, false, false, false);
  }
  if (const Status read = readCaretLine(); !read) return read;
  std::uint64_t target = view_.caret;
  bool affinity = false;
  const Status moved =
      direction < 0 ? characterBack(view_.caret, target) : characterForward(view_.caret, target, affinity);
  if (!moved) return moved;
  return placeCaret(target, affinity, extend, false);
}

Status CaretLineModel::moveByWord(int direction, bool extend) {
  if (const Status read = readCaretLine(); !read) return read;
  const std::uint64_t position = std::clamp(view_.caret, line_.start, line_.loadedEnd);
  std::size_t unit = line_.unitAt(position);
  std::uint64_t target = position;
  bool affinity = false;
  if (direction < 0) {
    if (unit == 0 && line_.windowAtStart()) {
      if (const Status moved = characterBack(position, target); !moved) return moved;
      return placeCaret(target, false, extend, false);
    }
    // Whether a unit precedes `unit`, loading the stretch before a window that begins inside the line.
    auto more = [&]() -> Result<bool> {
      if (unit > 0) return true;
      if (line_.windowAtStart()) return false;
      const std::uint64_t edge = line_.byteOffsetOf(0);
      if (const Status read = readAround(line_, edge - 1); !read) return read.error();
      unit = line_.unitAt(edge);
      return unit > 0;
    };
    auto skipBack = [&](auto keepGoing) -> Status {
      while (true) {
        auto can = more();
        if (!can) return can.error();
        if (!*can || !keepGoing(wordClassOf(line_.text[unit - 1]))) return ok();
        --unit;
      }
    };
    if (const Status s = skipBack([](WordClass c) { return c == WordClass::Space; }); !s) return s;
    auto can = more();
    if (!can) return can.error();
    if (*can) {
      const WordClass cls = wordClassOf(line_.text[unit - 1]);
      if (const Status s = skipBack([cls](WordClass c) { return c == cls; }); !s) return s;
    }
    return placeCaret(line_.byteOffsetOf(unit), false, extend, false);
  }
  if (unit >= line_.text.size() && line_.reachesEnd()) {
    if (const Status moved = characterForward(position, target, affinity); !moved) return moved;
    return placeCaret(target, affinity, extend, false);
  }
  // Whether a unit lies at `unit`, loading the stretch after a window that ends inside the line.
  auto more = [&]() -> Result<bool> {
    if (unit < line_.text.size()) return true;
    if (line_.reachesEnd()) return false;
    const std::uint64_t edge = line_.loadedEnd;
    if (const Status read = readAround(line_, edge); !read) return read.error();
    unit = line_.unitAt(edge);
    return unit < line_.text.size();
  };
  auto skipForward = [&](auto keepGoing) -> Status {
    while (true) {
      auto can = more();
      if (!can) return can.error();
      if (!*can || !keepGoing(wordClassOf(line_.text[unit]))) return ok();
      ++unit;
    }
  };
  auto can = more();
  if (!can) return can.error();
  if (*can && wordClassOf(line_.text[unit]) != WordClass::Space) {
    const WordClass cls = wordClassOf(line_.text[unit]);
    if (const Status s = skipForward([cls](WordClass c) { return c == cls; }); !s) return s;
  }
  if (const Status s = skipForward([](WordClass c) { return c == WordClass::Space; }); !s) return s;
  target = line_.byteOffsetOf(unit);
  affinity = target >= line_.textEnd && continuesBeforeEnd(line_);
  return placeCaret(target, affinity, extend, false);
}

Status CaretLineModel::moveToLineStart(bool extend) {
  if (const Status read = readCaretLine(); !read) return read;
  const std::uint32_t row = caretRow();
  if (!view_.wraps() || row == 0) return placeCaret(line_.start, false, extend, false);
  const std::uint32_t column = line_.rowStarts[row];
  if (const Status covered = ensureCovers(column); !covered) return covered;
  return placeCaret(line_.byteOffsetOf(line_.unitAtColumn(column)), false, extend, false);
}

Status CaretLineModel::moveToLineEnd(bool extend) {
  if (const Status read = readCaretLine(); !read) return read;
  const std::uint32_t row = caretRow();
  if (view_.wraps() && row + 1 < line_.rowStarts.size()) {
    const std::uint32_t column = line_.rowStarts[row + 1];
    if (const Status covered = ensureCovers(column); !covered) return covered;
    return placeCaret(line_.byteOffsetOf(line_.unitAtColumn(column)), true, extend, false);
  }
  return placeCaret(line_.textEnd, continuesBeforeEnd(line_), extend, false);
}

Status CaretLineModel::moveToDocumentStart(bool extend) {
  return placeCaret(scanner_.dataStart(), false, extend, false);
}

Status CaretLineModel::moveToDocumentEnd(bool extend) {
  auto end = TextNavigator::lastLineEnd(scanner_);
  if (!end) return end.error();
  return placeCaret(*end, false, extend, false);
}

}  // namespace qv
