// What the screen does for each control function the parser hands on.
#include <algorithm>
#include <string>

#include "terminal/screen/TerminalCharWidth.h"
#include "terminal/screen/TerminalScreen.h"

namespace qv {
namespace {

// The DEC special graphics set for 0x5F to 0x7E.
constexpr char32_t kLineDrawing[] = {
    0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B,
    0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C,
    0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,
};
static_assert(std::size(kLineDrawing) == 0x7E - 0x5F + 1);

std::int32_t countOrOne(const VtParams& params) {
  const std::uint16_t value = params.at(0);
  return value == 0 ? 1 : value;
}

}  // namespace

void TerminalScreen::print(char32_t codepoint) {
  if (lineDrawing_ && codepoint >= 0x5F && codepoint <= 0x7E) codepoint = kLineDrawing[codepoint - 0x5F];
  const int width = terminalCharWidth(codepoint);
  if (width == 0) return;  // combining marks and joiners are neither stored nor combined
  putChar(codepoint, width);
  lastPrinted_ = codepoint;
}

void TerminalScreen::tab() {
  std::int32_t col = cursorCol_ + 1;
  while (col < cols_ - 1 && tabStops_[static_cast<std::size_t>(col)] == 0) ++col;
  cursorCol_ = std::min(col, cols_ - 1);
  pendingWrap_ = false;
}

void TerminalScreen::backTab() {
  std::int32_t col = cursorCol_ - 1;
  while (col > 0 && tabStops_[static_cast<std::size_t>(col)] == 0) --col;
  cursorCol_ = std::max(col, 0);
  pendingWrap_ = false;
}

void TerminalScreen::execute(std::uint8_t control) {
  switch (control) {
    case 0x08:
      if (cursorCol_ > 0) --cursorCol_;
      pendingWrap_ = false;
      break;
    case 0x09:
      tab();
      break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
      index();
      break;
    case 0x0D:
      cursorCol_ = 0;
      pendingWrap_ = false;
      break;
    default:
      break;
  }
}

void TerminalScreen::escDispatch(VtBytes intermediates, std::uint8_t finalByte) {
  if (intermediates.count == 1) {
    if (intermediates.data[0] == '(') lineDrawing_ = finalByte == '0';
    if (intermediates.data[0] == '#' && finalByte == '8') alignmentTest();
    return;
  }
  if (intermediates.count != 0) return;
  switch (finalByte) {
    case '7':
      saveCursor();
      break;
    case '8':
      restoreCursor();
      break;
    case 'D':
      index();
      break;
    case 'E':
      cursorCol_ = 0;
      index();
      break;
    case 'H':
      tabStops_[static_cast<std::size_t>(cursorCol_)] = 1;
      break;
    case 'M':
      reverseIndex();
      break;
    case 'c':
      reset();
      break;
    default:
      break;
  }
}

void TerminalScreen::alignmentTest() {
  for (auto& row : active()) std::fill(row.cells.begin(), row.cells.end(), TerminalCell{U'E', 0, 1});
}

void TerminalScreen::csiDispatch(const VtParams& params, std::uint8_t privateMarker, VtBytes intermediates,
                                 std::uint8_t finalByte) {
  if (intermediates.count > 0) {
    if (privateMarker == 0 && intermediates.count == 1 && intermediates.data[0] == '!' && finalByte == 'p') {
      softReset();
    }
    return;
  }
  if (privateMarker == '?') {
    if (finalByte == 'h' || finalByte == 'l') decMode(params, finalByte == 'h');
    return;
  }
  if (privateMarker == '>') {
    if (finalByte == 'c' && params.at(0) == 0) queueReply("\x1B[>0;10;1c");
    return;
  }
  if (privateMarker != 0) return;
  csiPlain(params, finalByte);
}

void TerminalScreen::csiPlain(const VtParams& params, std::uint8_t finalByte) {
  const std::int32_t n = countOrOne(params);
  const std::int32_t p1 = params.at(0);
  const std::int32_t p2 = params.at(1);
  auto cursorUp = [&] {
    cursorRow_ = std::max(cursorRow_ - n, cursorRow_ >= scrollTop_ ? scrollTop_ : 0);
    pendingWrap_ = false;
  };
  auto cursorDown = [&] {
    cursorRow_ = std::min(cursorRow_ + n, cursorRow_ <= scrollBottom_ ? scrollBottom_ : rows_ - 1);
    pendingWrap_ = false;
  };
  switch (finalByte) {
    case '@':
      insertChars(n);
      break;
    case 'A':
    case 'k':
      cursorUp();
      break;
    case 'B':
      cursorDown();
      break;
    case 'C':
    case 'a':
      cursorCol_ = std::min(cursorCol_ + n, cols_ - 1);
      pendingWrap_ = false;
      break;
    case 'D':
    case 'j':
      cursorCol_ = std::max(cursorCol_ - n, 0);
      pendingWrap_ = false;
      break;
    case 'E':
      cursorDown();
      cursorCol_ = 0;
      break;
    case 'F':
      cursorUp();
      cursorCol_ = 0;
      break;
    case 'G':
    case '`':
      cursorCol_ = std::min(n, cols_) - 1;
      pendingWrap_ = false;
      break;
    case 'H':
    case 'f':
      setCursor((p2 == 0 ? 1 : p2) - 1, (p1 == 0 ? 1 : p1) - 1);
      break;
    case 'I':
      for (std::int32_t i = std::min(n, cols_); i > 0; --i) tab();
      break;
    case 'J':
      if (p1 == 0) {
        eraseInRow(cursorRow_, cursorCol_, cols_);
        eraseRows(cursorRow_ + 1, rows_);
      } else if (p1 == 1) {
        eraseRows(0, cursorRow_);
        eraseInRow(cursorRow_, 0, cursorCol_ + 1);
      } else if (p1 == 2) {
        eraseRows(0, rows_);
      } else if (p1 == 3) {
        clearScrollback();
      }
      break;
    case 'K':
      if (p1 == 0) eraseInRow(cursorRow_, cursorCol_, cols_);
      if (p1 == 1) eraseInRow(cursorRow_, 0, cursorCol_ + 1);
      if (p1 == 2) eraseInRow(cursorRow_, 0, cols_);
      break;
    case 'L':
    case 'M':
      if (cursorRow_ >= scrollTop_ && cursorRow_ <= scrollBottom_) {
        if (finalByte == 'L') {
          scrollDown(cursorRow_, scrollBottom_, n);
        } else {
          scrollUp(cursorRow_, scrollBottom_, n, false);
        }
        cursorCol_ = 0;
        pendingWrap_ = false;
      }
      break;
    case 'P':
      deleteChars(n);
      break;
    case 'S':
      scrollUp(scrollTop_, scrollBottom_, n, true);
      break;
    case 'T':
      if (params.count <= 1) scrollDown(scrollTop_, scrollBottom_, n);
      break;
    case 'X':
      eraseInRow(cursorRow_, cursorCol_, cursorCol_ + n);
      break;
    case 'Z':
      for (std::int32_t i = std::min(n, cols_); i > 0; --i) backTab();
      break;
    case 'b':
      if (const int width = terminalCharWidth(lastPrinted_); width > 0) {
        for (std::int32_t i = std::min(n, rows_ * cols_); i > 0; --i) putChar(lastPrinted_, width);
      }
      break;
    case 'c':
      if (p1 == 0) queueReply("\x1B[?1;2c");
      break;
    case 'd':
      setCursor(cursorCol_, n - 1);
      break;
    case 'e':
      cursorRow_ = std::min(cursorRow_ + n, rows_ - 1);
      pendingWrap_ = false;
      break;
    case 'g':
      if (p1 == 0) tabStops_[static_cast<std::size_t>(cursorCol_)] = 0;
      if (p1 == 3) std::fill(tabStops_.begin(), tabStops_.end(), 0);
      break;
    case 'h':
    case 'l':
      for (std::size_t i = 0; i < params.count; ++i) {
        if (params.at(i) == 4) insertMode_ = finalByte == 'h';
      }
      break;
    case 'm':
      applySgr(params);
      break;
    case 'n':
      if (p1 == 5) queueReply("\x1B[0n");
      if (p1 == 6) reportCursor();
      break;
    case 'r': {
      const std::int32_t top = (p1 == 0 ? 1 : p1) - 1;
      const std::int32_t bottom = std::min(p2 == 0 ? rows_ : p2, rows_) - 1;
      if (top < bottom) {
        scrollTop_ = top;
        scrollBottom_ = bottom;
        setCursor(0, 0);
      }
      break;
    }
    case 's':
      if (params.count == 0) saveCursor();
      break;
    case 'u':
      restoreCursor();
      break;
    default:
      break;
  }
}

void TerminalScreen::reportCursor() {
  const std::int32_t row = originMode_ ? cursorRow_ - scrollTop_ : cursorRow_;
  std::string answer = "\x1B";
  answer += '[' + std::to_string(row + 1) + ';' + std::to_string(cursorCol_ + 1) + 'R';
  queueReply(answer);
}

void TerminalScreen::softReset() {
  pen_ = TerminalStyle{};
  updatePenStyles();
  originMode_ = insertMode_ = applicationCursorKeys_ = lineDrawing_ = false;
  autoWrap_ = cursorVisible_ = true;
  scrollTop_ = 0;
  scrollBottom_ = rows_ - 1;
}

void TerminalScreen::decMode(const VtParams& params, bool set) {
  for (std::size_t i = 0; i < params.count; ++i) {
    switch (params.at(i)) {
      case 1:
        applicationCursorKeys_ = set;
        break;
      case 5:
        reverseVideo_ = set;
        break;
      case 6:
        originMode_ = set;
        setCursor(0, 0);
        break;
      case 7:
        autoWrap_ = set;
        if (!set) pendingWrap_ = false;
        break;
      case 25:
        cursorVisible_ = set;
        break;
      case 47:
        switchBuffer(set, false);
        break;
      case 1000:
      case 1002:
      case 1003:
        mouseTracking_ = set ? params.at(i) : 0;
        break;
      case 1004:
        focusEvents_ = set;
        break;
      case 1047:
        if (set) {
          switchBuffer(true, false);
        } else if (alternateActive_) {
          eraseRows(0, rows_);
          switchBuffer(false, false);
        }
        break;
      case 1048:
        if (set) {
          saveCursor();
        } else {
          restoreCursor();
        }
        break;
      case 1049:
        if (set) {
          if (!alternateActive_) saveCursor();
          switchBuffer(true, true);
        } else if (alternateActive_) {
          switchBuffer(false, false);
          restoreCursor();
        }
        break;
      case 2004:
        bracketedPaste_ = set;
        break;
      default:
        break;
    }
  }
}

// Reads an extended colour (38 or 48) at position i; returns the next position to read, which is the
// end when a malformed semicolon form makes the rest of the sequence unreadable.
std::size_t TerminalScreen::extendedColor(const VtParams& params, std::size_t i, std::uint32_t& color) {
  if (i + 1 < params.count && params.isSub(i + 1)) {
    std::size_t k = 0;
    while (i + 1 + k < params.count && params.isSub(i + 1 + k)) ++k;
    const std::uint16_t selector = params.at(i + 1);
    auto limited = [&](std::size_t at) { return std::min<std::uint32_t>(params.at(at), 255); };
    if (selector == 5 && k >= 2) {
      color = terminal_color::palette(limited(i + 2));
    } else if (selector == 2 && k >= 4) {
      const std::size_t first = k >= 5 ? i + 3 : i + 2;
      color = terminal_color::direct(limited(first), limited(first + 1), limited(first + 2));
    }
    return i + 1 + k;
  }
  auto limited = [&](std::size_t at) { return std::min<std::uint32_t>(params.at(at), 255); };
  if (i + 1 < params.count) {
    const std::uint16_t selector = params.at(i + 1);
    if (selector == 5 && i + 2 < params.count) {
      color = terminal_color::palette(limited(i + 2));
      return i + 3;
    }
    if (selector == 2 && i + 4 < params.count) {
      color = terminal_color::direct(limited(i + 2), limited(i + 3), limited(i + 4));
      return i + 5;
    }
  }
  return params.count;
}

void TerminalScreen::applySgr(const VtParams& params) {
  using namespace terminal_flags;
  static constexpr std::uint16_t kZero[1] = {0};
  const VtParams all = params.count == 0 ? VtParams{kZero, 1, 0} : params;
  std::size_t i = 0;
  auto skipSubs = [&all](std::size_t next) {
    while (next < all.count && all.isSub(next)) ++next;
    return next;
  };
  while (i < all.count) {
    const std::uint16_t code = all.at(i);
    std::size_t next = i + 1;
    auto on = [this](std::uint16_t flag) { pen_.flags = static_cast<std::uint16_t>(pen_.flags | flag); };
    auto off = [this](std::uint16_t flag) { pen_.flags = static_cast<std::uint16_t>(pen_.flags & ~flag); };
    switch (code) {
      case 0:
        pen_ = TerminalStyle{};
        break;
      case 1:
        on(kBold);
        break;
      case 2:
        on(kFaint);
        break;
      case 3:
        on(kItalic);
        break;
      case 4:
        if (next < all.count && all.isSub(next)) {
          if (all.at(next) != 0) {
            on(kUnderline);
          } else {
            off(kUnderline);
          }
          next = skipSubs(next);
        } else {
          on(kUnderline);
        }
        break;
      case 5:
      case 6:
        on(kBlink);
        break;
      case 7:
        on(kInverse);
        break;
      case 8:
        on(kConcealed);
        break;
      case 9:
        on(kCrossedOut);
        break;
      case 21:
        on(kUnderline);
        break;
      case 22:
        off(kBold | kFaint);
        break;
      case 23:
        off(kItalic);
        break;
      case 24:
        off(kUnderline);
        break;
      case 25:
        off(kBlink);
        break;
      case 27:
        off(kInverse);
        break;
      case 28:
        off(kConcealed);
        break;
      case 29:
        off(kCrossedOut);
        break;
      case 38:
      case 48:
        next = extendedColor(all, i, code == 38 ? pen_.fg : pen_.bg);
        break;
      case 39:
        pen_.fg = terminal_color::kDefault;
        break;
      case 49:
        pen_.bg = terminal_color::kDefault;
        break;
      default:
        if (code >= 30 && code <= 37) pen_.fg = terminal_color::palette(code - 30U);
        if (code >= 40 && code <= 47) pen_.bg = terminal_color::palette(code - 40U);
        if (code >= 90 && code <= 97) pen_.fg = terminal_color::palette(code - 82U);
        if (code >= 100 && code <= 107) pen_.bg = terminal_color::palette(code - 92U);
        next = skipSubs(next);
        break;
    }
    i = next;
  }
  updatePenStyles();
}

void TerminalScreen::oscDispatch(VtText text) {
  const std::u32string_view view(text.data, text.length);
  const auto semicolon = view.find(U';');
  if (semicolon == std::u32string_view::npos || semicolon == 0 || semicolon > 4) return;
  std::uint32_t number = 0;
  for (char32_t c : view.substr(0, semicolon)) {
    if (c < U'0' || c > U'9') return;
    number = number * 10 + (c - U'0');
  }
  if (number != 0 && number != 2) return;
  title_.clear();
  for (char32_t c : view.substr(semicolon + 1)) {
    if (title_.size() >= kMaxTitle) break;
    if (c >= 0x20 && c != 0x7F) title_.push_back(c);
  }
}

}  // namespace qv
