// The parser and the screen against libvterm, an independent implementation: both read the same bytes
// (recorded output of ls --color, top -b, a vi session and tput, and generated sequences) and their
// screens must agree cell by cell: character, width, colours and attributes, and the cursor. The
// differences the screen is specified to have are left out of the comparison, each named where it is:
// - a combining mark is dropped here and kept by libvterm beside its base character: only the first
//   character of a cell is compared;
// - faint and concealed are not compared: libvterm keeps neither;
// - underline styles (4:3 curly, 21 double) are one underline flag here: only whether a cell is
//   underlined is compared;
// - a blank cell that an erase made carries only the background of the pen here (the erase style),
//   and the whole pen in libvterm: of a blank only the background is compared;
// - DEC line drawing (ESC ( 0) applies in UTF-8 here and not in libvterm: not generated, and tested
//   on its own;
// - restoring a cursor that was never saved (ESC 8, CSI ? 1049 l outside the alternate screen) homes
//   the cursor with the default pen here, and gives libvterm's zeroed record there: generated only
//   after a save, and CSI ? 1049 l only on the alternate screen;
// - IL and DL (CSI L, CSI M) return the cursor to column 0 here, as the VT terminals do, and leave it
//   in libvterm: each comes after a CR;
// - with scrolling margins set, ICH and DCH act outside them here and not in libvterm, and CUU, CUD,
//   CNL and CPL stop at a margin here and not in libvterm: none of these is generated while margins
//   are set;
// - switching screens clears a pending wrap here: a switch comes after a CR;
// - overwriting one half of a wide character blanks the other half here, while libvterm keeps the
//   width of the first half and a continuation mark in the second: such a cell is compared as the
//   blank it is here;
// - in insert mode a wide character makes room for two cells here and one in libvterm, a wide
//   character that ends in the last column leaves the cursor there here and on its first half in
//   libvterm, and writing over one half of a wide character blanks the other half here while
//   libvterm leaves it: wide text is not generated (the recorded tput output has some);
// - each screen keeps a saved cursor of its own here, libvterm one for both: ESC 7 and ESC 8 are
//   generated on the main screen only;
// - invalid UTF-8, C1 controls and modes this screen ignores (left and right margins, 132 columns) are
//   not generated; random raw bytes are checked by their invariants instead.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/support/TerminalFeed.h"

#if VARNEK_HAVE_VTERM
#include <vterm.h>
#endif

namespace qv {
namespace {

namespace flags = terminal_flags;
constexpr int kCols = 80;
constexpr int kRows = 24;

std::string readStream(const char* name) {
  const std::filesystem::path path =
      std::filesystem::path(VARNEK_SOURCE_DIR) / "tests/terminal/streams" / name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Printable text, controls and the sequences both screens understand, with random parameters.
std::string generatedStream(std::uint32_t seed, std::size_t tokens) {
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto number = [&](int n) { return std::to_string(pick(n)); };
  const char* sgrCodes[] = {"0",  "1",  "3",   "4",     "5",     "7",     "8",    "9",  "22",
                            "23", "24", "25",  "27",    "28",    "29",    "31",   "42", "39",
                            "49", "93", "104", "38;5;", "48;5;", "38;2;", "48;2;"};
  const char* texts[] = {"hello", "a",         "wide\xE4\xB8\xAD\xE6\x96\x87", "\xC3\xA9t\xC3\xA9",
                         "x y z", "0123456789"};
  std::string out;
  bool alternate = false;
  bool saved = false;
  bool margins = false;
  for (std::size_t i = 0; i < tokens; ++i) {
    switch (pick(20)) {
      case 0:
        out += "\r\n";
        break;
      case 1:
        out += std::string(1, "\b\t\r\n"[pick(4)]);
        break;
      case 2:
        out += "\x1B[" + number(30) + ";" + number(90) + "H";
        break;
      case 3: {
        const char final = "ABCDEFGd"[pick(8)];
        if (!margins || final == 'C' || final == 'D' || final == 'G' || final == 'd') {
          out += "\x1B[" + number(6) + final;
        }
        break;
      }
      case 4:
        out += "\x1B[" + number(4) + std::string(1, "JK"[pick(2)]);
        break;
      case 5: {
        const char final = "@PXLMST"[pick(7)];
        if (margins && (final == '@' || final == 'P')) break;
        out += (final == 'L' || final == 'M' ? "\r\x1B[" : "\x1B[") + number(5) + final;
        break;
      }
      case 6: {
        std::string code = sgrCodes[pick(static_cast<int>(std::size(sgrCodes)))];
        if (code.back() == ';')
          code += code[3] == '5' ? number(256) : number(256) + ";" + number(256) + ";" + number(256);
        out += "\x1B[" + code + "m";
        break;
      }
      case 7:
        margins = pick(2) != 0;
        out += margins ? "\x1B[" + number(12) + ";" + std::to_string(12 + pick(12)) + "r" : "\x1B[r";
        break;
      case 8: {
        const char final = "78DEM"[pick(5)];
        if ((final == '8' && !saved) || ((final == '7' || final == '8') && alternate)) break;
        saved = saved || final == '7';
        out += std::string("\x1B") + final;
        break;
      }
      case 9:
        out += alternate ? "\r\x1B[?1049l" : "\r\x1B[?1049h";
        alternate = !alternate;
        break;
      case 10:
        out += pick(2) != 0 ? "\x1B[?7h" : "\x1B[?7l";
        break;
      case 11:
        out += pick(2) != 0 ? "\x1B[4h" : "\x1B[4l";
        break;
      default: {
        const std::string_view text = texts[pick(static_cast<int>(std::size(texts)))];
        if (text.find('\xE4') == std::string_view::npos) out += text;
        break;
      }
    }
  }
  return out + "\x1B[0m";
}

#if VARNEK_HAVE_VTERM

struct Cell {
  char32_t codepoint = U' ';
  int width = 1;
  std::uint32_t fg = 0;
  std::uint32_t bg = 0;
  std::uint16_t flags = 0;
  bool operator==(const Cell&) const = default;
};

std::string describe(const Cell& cell) {
  char text[96];
  std::snprintf(text, sizeof text, "U+%04X w%d fg%08X bg%08X f%02X", static_cast<unsigned>(cell.codepoint),
                cell.width, cell.fg, cell.bg, cell.flags);
  return text;
}

constexpr std::uint16_t kCompared =
    flags::kBold | flags::kItalic | flags::kUnderline | flags::kBlink | flags::kInverse | flags::kCrossedOut;

class Reference {
 public:
  Reference() : vt_(vterm_new(kRows, kCols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Reference() { vterm_free(vt_); }
  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  Cell cell(int col, int row) const {
    VTermScreenCell in{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &in);
    Cell out;
    // 0 is a cell never written; all ones marks the orphaned second half of a wide character.
    out.codepoint = in.chars[0] == 0 || in.chars[0] == 0xFFFFFFFFU ? U' ' : in.chars[0];
    out.width = in.width;
    out.fg = color(in.fg, true);
    out.bg = color(in.bg, false);
    const auto& a = in.attrs;
    out.flags = static_cast<std::uint16_t>((a.bold ? flags::kBold : 0) | (a.italic ? flags::kItalic : 0) |
                                           (a.underline != 0 ? flags::kUnderline : 0) |
                                           (a.blink ? flags::kBlink : 0) | (a.reverse ? flags::kInverse : 0) |
                                           (a.strike ? flags::kCrossedOut : 0));
    return out;
  }
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col, pos.row};
  }

 private:
  static std::uint32_t color(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
      return terminal_color::kDefault;
    if (VTERM_COLOR_IS_INDEXED(&c)) return terminal_color::palette(c.indexed.idx);
    return terminal_color::direct(c.rgb.red, c.rgb.green, c.rgb.blue);
  }
  VTerm* vt_;
  VTermScreen* screen_;
};

Cell ourCell(const TerminalScreen& screen, int col, int row) {
  const TerminalCell& in = screen.rowAt(row).cells[col];
  const TerminalStyle& style = screen.style(in.style);
  return Cell{in.codepoint, in.width, style.fg, style.bg,
              static_cast<std::uint16_t>(style.flags & kCompared)};
}

// The differences between the two screens, at most a few, for the failure message.
std::vector<std::string> differences(const TerminalScreen& ours, const Reference& theirs) {
  std::vector<std::string> found;
  for (int row = 0; row < kRows && found.size() < 5; ++row) {
    for (int col = 0; col < kCols && found.size() < 5; ++col) {
      const Cell a = ourCell(ours, col, row);
      if (a.width == 0) continue;  // the second half of a wide character: its first half is compared
      Cell b = theirs.cell(col, row);
      const bool repairedHalf = col + 1 < kCols && ours.rowAt(row).cells[col + 1].codepoint == U' ';
      if (a.width == 1 && b.width == 2 && repairedHalf) b.width = 1;
      if (a.codepoint == U' ' && b.codepoint == U' ') b = Cell{U' ', b.width, a.fg, b.bg, a.flags};
      if (!(a == b))
        found.push_back("cell " + std::to_string(col) + "," + std::to_string(row) + ": ours " + describe(a) +
                        ", libvterm " + describe(b));
    }
  }
  const auto [col, row] = theirs.cursor();
  if (col != ours.cursorCol() || row != ours.cursorRow()) {
    found.push_back("cursor: ours " + std::to_string(ours.cursorCol()) + "," +
                    std::to_string(ours.cursorRow()) + ", libvterm " + std::to_string(col) + "," +
                    std::to_string(row));
  }
  return found;
}

// Feeds both in blocks and compares after each, so that intermediate screens (vi's alternate screen)
// are compared too.
void crossCheck(const std::string& bytes, std::size_t block, const std::string& what) {
  test::FedScreen ours(kCols, kRows);
  Reference theirs;
  for (std::size_t at = 0; at < bytes.size();) {
    // libvterm does not join a UTF-8 character split between two writes (this parser does, tested on
    // its own): blocks end between characters.
    std::size_t end = std::min(at + block, bytes.size());
    while (end < bytes.size() && end > at + 1 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
      --end;
    const std::string_view part = std::string_view(bytes).substr(at, end - at);
    ours << part;
    theirs.feed(part);
    at = end;
    const auto found = differences(ours.screen, theirs);
    ASSERT_TRUE(found.empty()) << what << " after " << at << " bytes:\n" << found.front();
  }
}

TEST(TerminalCrossCheck, RecordedOutputAgreesWithLibvterm) {
  for (const char* name : {"ls-color.bin", "top-batch.bin", "tput.bin", "vi-session.bin"}) {
    const std::string bytes = readStream(name);
    ASSERT_FALSE(bytes.empty()) << name;
    crossCheck(bytes, 61, name);
  }
}

TEST(TerminalCrossCheck, GeneratedSequencesAgreeWithLibvterm) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed)
    crossCheck(generatedStream(seed, 400), 97, "seed " + std::to_string(seed));
}

#else

TEST(TerminalCrossCheck, RecordedOutputAgreesWithLibvterm) {
  GTEST_SKIP() << "libvterm is not installed";
}

#endif

TEST(TerminalCrossCheck, RandomRawBytesKeepTheScreenWhole) {
  std::mt19937 random(7);
  test::FedScreen t(kCols, kRows, ScrollbackLimits{1000, 100000});
  std::string block(1 << 16, '\0');
  for (int i = 0; i < 32; ++i) {
    for (auto& c : block) c = static_cast<char>(random());
    t << block;
    ASSERT_LT(t.screen.cursorCol(), kCols);
    ASSERT_LT(t.screen.cursorRow(), kRows);
    ASSERT_LE(t.screen.scrollbackBytes(), 100000U);
    ASSERT_LE(t.screen.replies().size(), TerminalScreen::kMaxReplyBytes);
    ASSERT_LE(t.screen.title().size(), TerminalScreen::kMaxTitle);
  }
  for (const char* name : {"ls-color.bin", "vi-session.bin"}) t << readStream(name);
  t << "\x18\x1B[0m\x1B[?1049l\x1B[H\x1B[2Jok";
  EXPECT_EQ(t.row(0), "ok");
}

}  // namespace
}  // namespace qv
