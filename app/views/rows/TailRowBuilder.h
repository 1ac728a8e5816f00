#pragma once
// Turns the part of a document that is on screen into the rows of one frame: settles the top, reads
// and decodes the lines from there, colours them by the document's format, marks the selection, the
// search highlight and the marked range, wraps long lines, and finds the caret's row and column, the
// rows of the current line and the row of a target to reveal. Buffers are reused from frame to frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/views/navigation/TextNavigator.h"
#include "app/views/rows/LineTextMemo.h"
#include "app/views/rows/TailRowCache.h"
#include "app/views/state/TabView.h"
#include "core/base/Result.h"
#include "core/json/JsonTokenizer.h"
#include "documents/layout/RowLayoutCache.h"
#include "documents/live/GrowthHistory.h"
#include "documents/rows/LongLineView.h"
#include "formats/colouring/MarkupLineColouring.h"
#include "formats/record/ParsedRecord.h"
#include "sources/lines/LineScanner.h"

namespace qv {
struct FormatContext;
}

namespace qv::app {

// What the rows are built from: the document's readers and what it knows of its lines.
struct RowDocument {
  LineScanner* scanner = nullptr;
  RowLayoutCache* layouts = nullptr;
  RowCountCache* counts = nullptr;
  const FormatContext* format = nullptr;  // none: plain text
  const GrowthHistory* growth = nullptr;
  std::function<std::optional<std::uint64_t>(std::uint64_t)> lineNumberAt;
  // The XML or HTML colouring state at a line start, carried over from the lines above it; without it
  // the first row starts outside any tag or comment.
  std::function<Result<MarkupState>(std::uint64_t)> markupStateAt;
  std::uint64_t generation = 0;
  // The owner of `format`: without it a line's text is never taken from the last frame's.
  std::weak_ptr<const FormatContext> formatOwner;
};

class TailRowBuilder {
 public:
  // Lines over this many bytes are shown through their row layout, never decoded whole.
  static constexpr std::uint64_t kLongLineBytes = 65'536;
  // Texts longer than this are not coloured.
  static constexpr std::size_t kMaxColouredUnits = 65'536;

  // Fills `cache` with at most `maxRows` rows; `visibleColumns` is the width of the text area in columns
  // (0 when unknown). An error leaves the cache partly built.
  Status build(const RowDocument& document, TabView& view, std::uint32_t maxRows,
               std::uint32_t visibleColumns, TailRowCache& cache);

 private:
  struct LineNumber {
    std::uint64_t value = 0;
    bool known = false;
    bool continuation = false;
  };
  Status collectLines(LineScanner& scanner, std::uint64_t top, std::uint32_t maxRows);
  void colourLine(const RowDocument& document);
  std::uint32_t columnOf(const LineExtent& line, std::uint64_t position) const;
  void addHighlights(const TabView& view, const LineExtent& line,
                     const std::function<std::uint32_t(std::uint64_t)>& column);
  Status appendShortLine(const RowDocument& document, TabView& view, const LineExtent& line,
                         const VisibleRow& head, bool firstLine, std::uint32_t maxRows, TailRowCache& cache);
  Status appendLongLine(const RowDocument& document, TabView& view, const LineExtent& line,
                        const VisibleRow& head, bool firstLine, std::uint32_t maxRows,
                        std::uint32_t visibleColumns, TailRowCache& cache);
  void findBand(TailRowCache& cache) const;

  std::vector<LineExtent> lines_;
  std::vector<std::uint8_t> bytes_;
  std::u16string text_;
  std::vector<std::uint32_t> offsets_;
  std::u16string display_;
  std::vector<std::uint32_t> columns_;
  std::vector<std::uint32_t> rowStarts_;
  std::vector<JsonSpan> spans_;
  std::vector<StyleSpan> lineStyles_;
  std::vector<HighlightSpan> lineHighlights_;
  std::vector<RowHighlightRange> highlightRanges_;
  ParsedRecord record_;
  MarkupState markup_;
  RowSegment segment_;
  LongLineView longLine_;
  LineTextMemo memo_;
};

}  // namespace qv::app
