#pragma once
// Moves the top of one log view through its document by lines, or by wrapped rows with word wrap on, and
// keeps it inside the data: a view that follows the end shows the last page, a paused view never
// scrolls past it. Built for each scroll operation over the document's scanner and the view's state.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/views/state/TabView.h"
#include "core/base/Result.h"
#include "documents/layout/RowLayoutCache.h"
#include "sources/lines/LineScanner.h"

namespace qv {

struct RowPosition {
  std::uint64_t lineStart = 0;
  std::uint32_t row = 0;

  friend auto operator<=>(const RowPosition&, const RowPosition&) = default;
};

// Row counts of the lines a view measured, kept by the view across operations. Counts hold for one wrap
// width, tab width and character widths of one generation of a document's data; they are dropped when
// any changes. A rotated file gets a new reader whose shrink count starts again, so the generation, not
// the reader, tells the old file's counts from the new one's.
class RowCountCache {
 public:
  static constexpr std::size_t kMaxEntries = 256;

  // Empties the cache when its counts were made for another generation of the document.
  void keepForGeneration(std::uint64_t generation);

  // Empties the cache when the key differs from the one its counts were made under.
  void prepare(const LineScanner& scanner, std::uint32_t wrapColumns, std::uint32_t tabWidth,
               std::uint16_t widths);
  const std::uint32_t* find(std::uint64_t lineStart) const;
  void add(std::uint64_t lineStart, std::uint32_t rows);
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::uint64_t, std::uint32_t>> entries_;
  std::uint64_t shrinks_ = ~std::uint64_t{0};
  std::uint64_t generation_ = 0;
  std::uint32_t wrapColumns_ = 0;
  std::uint32_t tabWidth_ = 0;
  std::uint16_t widths_ = 0;
};

class TextNavigator {
 public:
  TextNavigator(LineScanner& scanner, RowLayoutCache& layouts, RowCountCache& counts, TabView& view);

  // The end of the last line's text (before a final terminator); the data start without data.
  static Result<std::uint64_t> lastLineEnd(LineScanner& scanner);

  Result<std::uint32_t> rowCount(std::uint64_t lineStart);
  // `count` rows further (back when negative), stopping at the data's first and last rows.
  Result<RowPosition> moveRows(RowPosition position, std::int64_t count);
  Result<RowPosition> lastPageTop(std::uint32_t rows);
  Result<std::uint64_t> endTop(std::uint32_t rows);
  Status normalizeView();
  Status topForPage(std::uint32_t rows);

  Status scrollRows(std::int64_t delta, std::uint32_t rowsPerPage);
  Status topLineForCaret(std::uint64_t caretLineStart, std::uint32_t rowsPerPage, std::uint32_t caretRow);
  Result<std::uint32_t> wrappedRowOf(std::uint64_t offset, bool affinity);
  Status goToFraction(double fraction, std::uint32_t rowsPerPage);
  Status goToStart(std::uint32_t rowsPerPage);
  Status showLastPage(std::uint32_t rowsPerPage);

 private:
  bool empty() const { return scanner_.dataEnd() <= scanner_.dataStart(); }
  std::uint32_t wrapWidth() const { return view_.wraps() ? view_.wrapColumns : 0; }
  RowPosition top() const { return {view_.top, view_.topRow}; }
  void setTop(RowPosition position);
  void pause();

  LineScanner& scanner_;
  RowLayoutCache& layouts_;
  RowCountCache& counts_;
  TabView& view_;
  std::vector<std::uint8_t> bytes_;
  std::u16string text_;
  std::u16string display_;
  std::vector<std::uint32_t> columns_;
  std::vector<std::uint32_t> rowStarts_;
};

}  // namespace qv
