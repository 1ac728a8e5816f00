#pragma once
// The state of one terminal's display: the main and alternate buffers, the cursor, margins, tab stops and
// modes, the pen and the table of interned styles, the scrollback, the title and the answers waiting
// for the program. It is the handler of the session's parser; the session's mutex guards both.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "terminal/parser/VtHandler.h"
#include "terminal/screen/TerminalCell.h"

namespace qv {

class TerminalScreen final : public VtHandler {
 public:
  static constexpr std::int32_t kMaxCols = 1000;
  static constexpr std::int32_t kMaxRows = 500;
  static constexpr std::size_t kMaxStyles = 4096;
  static constexpr std::size_t kMaxReplyBytes = 4096;
  static constexpr std::size_t kMaxTitle = 256;

  struct SavedCursor {
    std::int32_t col = 0;
    std::int32_t row = 0;
    TerminalStyle pen;
    bool originMode = false;
    bool pendingWrap = false;
    bool lineDrawing = false;
    bool valid = false;
  };

  TerminalScreen(std::int32_t cols, std::int32_t rows, ScrollbackLimits limits = {});

  // The parser's slots: the meaning of every control function.
  void print(char32_t codepoint) override;
  void execute(std::uint8_t control) override;
  void csiDispatch(const VtParams& params, std::uint8_t privateMarker, VtBytes intermediates,
                   std::uint8_t finalByte) override;
  void escDispatch(VtBytes intermediates, std::uint8_t finalByte) override;
  void oscDispatch(VtText text) override;

  void reset();
  void resize(std::int32_t cols, std::int32_t rows);
  void clearScrollback();

  // The row with that absolute number (scrollback or active screen); empty outside both.
  TerminalLineView lineAt(std::int64_t line) const;
  // A screen row of the active buffer; empty outside 0 to rows - 1.
  TerminalLineView rowAt(std::int32_t row) const;

  // The primitives behind the control functions; each acts on the active buffer.
  void putChar(char32_t codepoint, int width);
  void index();
  void reverseIndex();
  void setCursor(std::int32_t col, std::int32_t row);
  void scrollUp(std::int32_t top, std::int32_t bottom, std::int32_t n, bool toScrollback);
  void scrollDown(std::int32_t top, std::int32_t bottom, std::int32_t n);
  void eraseInRow(std::int32_t row, std::int32_t from, std::int32_t to);
  void eraseRows(std::int32_t from, std::int32_t to);
  void insertChars(std::int32_t n);
  void deleteChars(std::int32_t n);
  void saveCursor();
  void restoreCursor();
  void switchBuffer(bool alternate, bool clear);
  void queueReply(std::string_view bytes);
  void updatePenStyles();

  // Hands the waiting answers to the caller and empties the queue.
  std::string takeReplies();

  const ScrollbackLimits& limits() const { return limits_; }
  std::int32_t cols() const { return cols_; }
  std::int32_t rows() const { return rows_; }
  std::int32_t cursorCol() const { return cursorCol_; }
  std::int32_t cursorRow() const { return cursorRow_; }
  bool pendingWrap() const { return pendingWrap_; }
  std::int32_t scrollTop() const { return scrollTop_; }
  std::int32_t scrollBottom() const { return scrollBottom_; }
  bool originMode() const { return originMode_; }
  bool autoWrap() const { return autoWrap_; }
  bool insertMode() const { return insertMode_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool alternateActive() const { return alternateActive_; }
  bool applicationCursorKeys() const { return applicationCursorKeys_; }
  bool bracketedPaste() const { return bracketedPaste_; }
  bool focusEvents() const { return focusEvents_; }
  bool reverseVideo() const { return reverseVideo_; }
  bool lineDrawing() const { return lineDrawing_; }
  std::uint16_t mouseTracking() const { return mouseTracking_; }
  char32_t lastPrinted() const { return lastPrinted_; }
  const std::u32string& title() const { return title_; }
  const std::string& replies() const { return replies_; }
  const TerminalStyle& pen() const { return pen_; }
  std::uint16_t penStyle() const { return penStyle_; }
  std::uint16_t eraseStyle() const { return eraseStyle_; }
  const std::vector<TerminalStyle>& styles() const { return styles_; }
  const TerminalStyle& style(std::uint16_t index) const {
    return index < styles_.size() ? styles_[index] : styles_[0];
  }
  std::uint64_t linesScrolledOff() const { return linesScrolledOff_; }
  std::size_t scrollbackSize() const { return scrollback_.size(); }
  std::uint64_t scrollbackBytes() const { return scrollbackBytes_; }
  // The absolute number of the oldest row still held.
  std::int64_t firstLine() const {
    return static_cast<std::int64_t>(linesScrolledOff_) - static_cast<std::int64_t>(scrollback_.size());
  }
  const std::vector<std::uint8_t>& tabStops() const { return tabStops_; }
  const SavedCursor& savedCursor(int buffer) const { return savedCursor_[buffer & 1]; }

 private:
  std::vector<TerminalRow>& active() { return alternateActive_ ? alternate_ : main_; }
  const std::vector<TerminalRow>& active() const { return alternateActive_ ? alternate_ : main_; }
  TerminalCell blank() const { return TerminalCell{U' ', eraseStyle_, 1}; }
  void splitWideAt(std::int32_t col, std::int32_t row);
  void pushScrollback(const TerminalRow& row);
  std::uint16_t intern(const TerminalStyle& style);
  void compactStyles();

  // Control functions (the screen's meaning of each sequence).
  void tab();
  void backTab();
  void csiPlain(const VtParams& params, std::uint8_t finalByte);
  void decMode(const VtParams& params, bool set);
  void applySgr(const VtParams& params);
  std::size_t extendedColor(const VtParams& params, std::size_t i, std::uint32_t& color);
  void softReset();
  void alignmentTest();
  void reportCursor();

  ScrollbackLimits limits_;
  std::int32_t cols_ = 1;
  std::int32_t rows_ = 1;
  std::vector<TerminalRow> main_;
  std::vector<TerminalRow> alternate_;
  std::vector<std::uint8_t> tabStops_;
  std::deque<std::unique_ptr<TerminalRow>> scrollback_;
  std::uint64_t scrollbackBytes_ = 0;
  std::uint64_t linesScrolledOff_ = 0;
  std::vector<TerminalStyle> styles_;
  std::unordered_map<std::uint64_t, std::uint16_t> styleIndex_;
  TerminalStyle pen_;
  std::uint16_t penStyle_ = 0;
  std::uint16_t eraseStyle_ = 0;
  std::int32_t cursorCol_ = 0;
  std::int32_t cursorRow_ = 0;
  bool pendingWrap_ = false;
  std::int32_t scrollTop_ = 0;
  std::int32_t scrollBottom_ = 0;
  bool originMode_ = false;
  bool autoWrap_ = true;
  bool insertMode_ = false;
  bool cursorVisible_ = true;
  bool alternateActive_ = false;
  bool applicationCursorKeys_ = false;
  bool bracketedPaste_ = false;
  bool focusEvents_ = false;
  bool reverseVideo_ = false;
  bool lineDrawing_ = false;
  std::uint16_t mouseTracking_ = 0;
  char32_t lastPrinted_ = U' ';
  std::array<SavedCursor, 2> savedCursor_{};
  std::u32string title_;
  std::string replies_;
};

}  // namespace qv
