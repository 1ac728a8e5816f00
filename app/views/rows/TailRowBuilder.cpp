/*
 * Builds a frame in one downward pass: the top is settled, the extents of the lines from there are
 * collected, and each line becomes rows until the cache holds maxRows. The line number and the
 * markup state are looked up once, for the first line, and then carried on, so lines must be
 * handled in order. Lines of up to kLongLineBytes are decoded, or taken from the memo, into member
 * buffers the helpers share; longer ones go to DocumentSession. The band around the caret comes
 * last, as it needs the finished rows.
 */
#include "app/views/rows/TailRowBuilder.h"

#include <algorithm>

#include "app/views/caret/LineOffsets.h"
#include "documents/layout/WrapRowStarts.h"
#include "documents/records/LineAround.h"
#include "documents/rows/LineRows.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "sources/text/TextEncoding.h"

namespace qv::app {

namespace {

bool isLastLine(const LineExtent& line, std::uint64_t dataEnd) {
  return line.nextStart >= dataEnd;
}

// Whether a position shows on this line: up to the next line's start, and at the end of an unterminated
// line that ends the data or when the caret shows at the end of its row.
bool rowContainsPosition(const LineExtent& line, std::uint64_t position, bool endAllowed,
                         std::uint64_t dataEnd) {
  // A position at or past the data's end belongs to the last line, even a terminated one: with
  // data ending at 10, position 10 shows on the line whose nextStart is 10.
  if (position >= dataEnd && isLastLine(line, dataEnd)) return true;
  if (position >= line.start && position < line.nextStart) return true;
  // Where a line runs on without a terminator, its end is also the start of the next extent. The
  // caret's affinity, passed as endAllowed, picks this side.
  return !hasTerminator(line) && position == line.contentEnd && (isLastLine(line, dataEnd) || endAllowed);
}

bool colouredAsMarkup(const FormatContext* format) {
  return format != nullptr && (format->kind == kFormatXml || format->kind == kFormatHtml);
}

bool showsSoh(const FormatContext* format) {
  return format != nullptr && formatHasDisplayText(format->kind);
}

// The selection, the search highlight and the marked range, as the view shows them.
void collectHighlightRanges(const TabView& view, std::vector<RowHighlightRange>& ranges) {
  ranges.clear();
  // The caret may lie before or after the anchor, so the two are put in order. Without a selection
  // the range is empty.
  ranges.push_back(
      {std::min(view.caret, view.anchor), std::max(view.caret, view.anchor), kSelectionHighlight});
  if (view.searchShown) ranges.push_back({view.searchStart, view.searchEnd, kSearchHighlight});
  if (view.markShown) ranges.push_back({view.markStart, view.markEnd, view.markKind});
}

}  // namespace

Status TailRowBuilder::build(const RowDocument& document, TabView& view, std::uint32_t maxRows,
                             std::uint32_t visibleColumns, TailRowCache& cache) {
  LineScanner& scanner = *document.scanner;
  // Must come before any lookup: it makes the lines kept by the previous build the ones to find. A
  // build that fails later leaves just the lines it reached for the next one.
  memo_.startFrame();
  cache.resetFrame(document.generation);
  document.counts->keepForGeneration(document.generation);
  TextNavigator navigator(scanner, *document.layouts, *document.counts, view);
  // view.top is read only after this call, since settling the page may move it.
  if (const Status settled = navigator.topForPage(maxRows); !settled) return settled;
  if (const Status collected = collectLines(scanner, view.top, maxRows); !collected) return collected;

  const std::uint64_t start = scanner.dataStart();
  const std::uint64_t end = scanner.dataEnd();
  const double size = static_cast<double>(end - start);
  // Empty data keeps the 0 and 1 set by resetFrame and avoids a division by zero. With data from 0
  // to 1000, the top at 250 and lines reaching 450, the fractions are 0.25 and 0.2.
  if (end > start) {
    cache.topFraction = static_cast<double>(view.top - start) / size;
    if (!lines_.empty()) {
      cache.visibleFraction =
          std::min(1.0, static_cast<double>(lines_.back().nextStart - lines_.front().start) / size);
    }
  }

  LineNumber number;
  if (!lines_.empty()) {
    auto continues = scanner.continuesLine(lines_.front().start);
    if (!continues) return continues.error();
    number.continuation = *continues;
    // Whether the number is known is decided here for the whole frame: the loop below counts on
    // from it but never looks one up.
    if (view.showLineNumbers && !number.continuation && document.lineNumberAt) {
      if (auto known = document.lineNumberAt(lines_.front().start)) {
        number.value = *known;
        number.known = true;
      }
    }
  }
  // The state left in markup_ belongs to the last line of the previous frame, so it is cleared
  // even when no lookup follows.
  markup_ = MarkupState{};
  if (!lines_.empty() && colouredAsMarkup(document.format) && document.markupStateAt) {
    auto state = document.markupStateAt(lines_.front().start);
    if (!state) return state.error();
    markup_ = *state;
  }

  for (std::size_t i = 0; i < lines_.size() && cache.count < maxRows; ++i) {
    const LineExtent& line = lines_[i];
    if (i > 0) {
      if (hasTerminator(lines_[i - 1])) {
        number.value += 1;
        number.continuation = false;
      } else {
        number.continuation = true;
      }
    }
    if (view.showLineNumbers && !number.known) cache.numbersPending = true;
    if (number.known) cache.maxLineNumber = std::max(cache.maxLineNumber, number.value);

    VisibleRow head;
    head.lineStart = line.start;
    head.lineEnd = line.contentEnd;
    head.nextLine = line.nextStart;
    head.continuation = number.continuation;
    head.lineNumber = number.value;
    head.lineNumberKnown = number.known;
    // The byte at nextStart - 1 is the one that completed the line, so its time is asked for. An
    // unterminated line is not complete yet and gets none.
    if (view.showObservationTime && hasTerminator(line) && document.growth != nullptr) {
      if (auto seen = document.growth->observedAt(line.nextStart - 1)) {
        head.observedAt = *seen;
        head.observedAtKnown = true;
      }
    }
    const bool firstLine = i == 0;
    // Marks where this line's rows begin, so that the checks below give its number to the caret or
    // the target only if they landed among them.
    const std::uint64_t rowsBefore = cache.count;
    const Status appended =
        line.contentEnd - line.start > kLongLineBytes
            ? appendLongLine(document, view, line, head, firstLine, maxRows, visibleColumns, cache)
            : appendShortLine(document, view, line, head, firstLine, maxRows, cache);
    if (!appended) return appended;
    if (cache.caretFound && cache.caretRow >= rowsBefore && cache.caretRow < cache.count &&
        !cache.caretLineNumberKnown && number.known) {
      cache.caretLineNumber = number.value;
      cache.caretLineNumberKnown = true;
    }
    if (cache.targetFound && cache.targetRow >= rowsBefore && cache.targetRow < cache.count && number.known) {
      cache.targetLineNumber = number.value;
      cache.targetLineNumberKnown = true;
    }
  }
  findBand(cache);
  return ok();
}

Status TailRowBuilder::collectLines(LineScanner& scanner, std::uint64_t top, std::uint32_t maxRows) {
  lines_.clear();
  std::uint64_t position = top;
  while (lines_.size() < maxRows && position < scanner.dataEnd()) {
    auto line = scanner.lineAt(position);
    if (!line) return line.error();
    lines_.push_back(*line);
    // A line that does not move past the position would be read for ever; it is kept and the
    // collecting stops.
    if (line->nextStart <= position) break;
    position = line->nextStart;
  }
  return ok();
}

// Goes from byte to text unit through offsets_, then from unit to column through columns_, which
// must already be filled for this line. For "a", a tab and "b" with tab width 4, byte 2 is unit 2
// and column 4. A byte inside a character maps to the next unit, and one past the end to the last
// column.
std::uint32_t TailRowBuilder::columnOf(const LineExtent& line, std::uint64_t position) const {
  if (position <= line.start) return 0;
  // Clamped before narrowing: a distance of 2^32 + 3 would otherwise become 3 and land near the
  // line's start.
  const auto relative =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(position - line.start, UINT32_MAX));
  const auto unit = static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), relative) -
                                             offsets_.begin());
  return columns_[std::min(unit, columns_.size() - 1)];
}

// Turns the format's spans, counted in units of text_, into columns, so that a style covers an
// expanded tab. It needs columns_ ready, and it moves markup_ on to the state after the line.
void TailRowBuilder::colourLine(const RowDocument& document) {
  // Cleared before the early return, or an uncoloured line would show the styles of the line
  // before it.
  lineStyles_.clear();
  if (document.format == nullptr || document.format->kind == kFormatText || text_.size() > kMaxColouredUnits)
    return;
  spans_.clear();
  document.format->lineSpans(text_, markup_, record_, spans_);
  const std::size_t last = columns_.size() - 1;
  for (const JsonSpan& span : spans_) {
    if (span.start >= span.end) continue;
    // Ends past the text are held to the last column. The cast needs the span kinds and TextStyle
    // to share their numbering.
    lineStyles_.push_back({columns_[std::min<std::size_t>(span.start, last)],
                           columns_[std::min<std::size_t>(span.end, last)],
                           static_cast<TextStyle>(span.kind)});
  }
}

void TailRowBuilder::addHighlights(const TabView& view, const LineExtent& line,
                                   const std::function<std::uint32_t(std::uint64_t)>& column) {
  collectHighlightRanges(view, highlightRanges_);
  lineHighlightSpans(line, highlightRanges_, column, lineHighlights_);
}

// The text, its columns and its styles come from the memo or are made anew; highlights, caret and
// wrapping are worked out on every build, because they can change while the text stays the same.
Status TailRowBuilder::appendShortLine(const RowDocument& document, TabView& view, const LineExtent& line,
                                       const VisibleRow& head, bool firstLine, std::uint32_t maxRows,
                                       TailRowCache& cache) {
  // Taken before colouring, while markup_ still holds the state at the line's start.
  LineTextMemo::Key key{line.start,          line.contentEnd, line.nextStart,
                        document.generation, document.format, document.scanner->encoding(),
                        view.tabWidth,       markup_};
  if (LineTextMemo::Text* kept = memo_.find(key, document.formatOwner)) {
    text_ = kept->text;
    offsets_ = kept->offsets;
    display_ = kept->display;
    columns_ = kept->columns;
    lineStyles_ = kept->styles;
    markup_ = kept->markupAfter;
    // Moved only after the copies above, as it empties the kept text. Keeping it again is what
    // lets the line be found in the next frame too.
    memo_.keep(key, document.formatOwner, std::move(*kept));
  } else {
    if (const Status read = readLineText(*document.scanner, line, bytes_); !read) return read;
    text_.clear();
    offsets_.clear();
    decodeLineBytes(document.scanner->encoding(), bytes_, text_, &offsets_);
    // offsets_ is already filled, so this replacement must leave the number of units unchanged.
    if (showsSoh(document.format)) showSeparatorsAsBars(text_);
    buildDisplayText(text_, view.tabWidth, display_, columns_);
    colourLine(document);
    memo_.keep(key, document.formatOwner, {text_, offsets_, display_, columns_, lineStyles_, markup_});
  }
  addHighlights(view, line, [this, &line](std::uint64_t position) { return columnOf(line, position); });

  const std::uint64_t dataEnd = document.scanner->dataEnd();
  LineRowMarks marks;
  marks.caretAffinity = view.caretAffinity;
  // The first line that holds the caret keeps it, so a position shared by two extents is not
  // marked twice.
  if (!cache.caretFound && rowContainsPosition(line, view.caret, view.caretAffinity, dataEnd)) {
    marks.caretColumn = columnOf(line, view.caret);
  }
  if (view.revealRequested && !cache.targetFound &&
      rowContainsPosition(line, view.revealStart, false, dataEnd)) {
    marks.targetStart = columnOf(line, view.revealStart);
    // A target that runs over several lines is cut at this line's content, and its end never falls
    // before its start.
    marks.targetEnd = std::max(*marks.targetStart, columnOf(line, std::min(view.revealEnd, line.contentEnd)));
  }
  if (view.wraps()) {
    wrapRowStarts(display_, view.wrapColumns, rowStarts_, view.characterWidths());
  } else {
    rowStarts_.assign(1, 0);
  }
  // Only the top line of a wrapped page starts part way: with topRow 2 its first two rows are left
  // out.
  emitLineRows(head, {rowStarts_, columns_.back(), display_, 0, lineStyles_, lineHighlights_}, marks,
               firstLine && view.wraps() ? view.topRow : 0, maxRows, cache);
  return ok();
}

Status TailRowBuilder::appendLongLine(const RowDocument& document, TabView& view, const LineExtent& line,
                                      const VisibleRow& head, bool firstLine, std::uint32_t maxRows,
                                      std::uint32_t visibleColumns, TailRowCache& cache) {
  const std::uint64_t dataEnd = document.scanner->dataEnd();
  longLine_.tabWidth = view.tabWidth;
  longLine_.wrap = {};
  if (view.wraps()) longLine_.wrap = {view.wrapColumns, view.cjkColumns, view.emojiColumns};
  longLine_.hScroll = view.hScroll;
  longLine_.visibleColumns = visibleColumns;
  longLine_.maxRows = maxRows;
  // longLine_ is reused, so the caret, and the reveal start below, are emptied first; a position
  // from an earlier long line would otherwise stay set.
  longLine_.caret.reset();
  if (!cache.caretFound && rowContainsPosition(line, view.caret, view.caretAffinity, dataEnd))
    longLine_.caret = view.caret;
  longLine_.caretAffinity = view.caretAffinity;
  longLine_.revealStart.reset();
  if (view.revealRequested && !cache.targetFound &&
      rowContainsPosition(line, view.revealStart, false, dataEnd))
    longLine_.revealStart = view.revealStart;
  longLine_.revealEnd = view.revealEnd;
  collectHighlightRanges(view, longLine_.highlights);
  longLine_.separatorsAsBars = showsSoh(document.format);
  longLine_.head = head;
  return DocumentSession::buildLongLineRows({*document.scanner, *document.layouts, segment_}, longLine_,
                                            firstLine ? view.topRow : 0, line, cache);
}

// Grows the band from the caret's row both ways while the neighbour shows the same line: if rows 3
// to 5 wrap one line and the caret is on 4, the band is 3 to 5. Without a caret it stays as reset.
void TailRowBuilder::findBand(TailRowCache& cache) const {
  if (!cache.caretFound) return;
  // Two neighbouring rows show one line when they start the same line, or the upper row's line runs on
  // without a terminator into the lower one.
  auto sameLine = [&](std::uint64_t upper, std::uint64_t lower) {
    const VisibleRow& a = cache.rows[upper];
    const VisibleRow& b = cache.rows[lower];
    return a.lineStart == b.lineStart || (a.lineEnd == a.nextLine && a.nextLine == b.lineStart);
  };
  cache.bandFirstRow = cache.bandLastRow = cache.caretRow;
  while (cache.bandFirstRow > 0 && sameLine(cache.bandFirstRow - 1, cache.bandFirstRow)) --cache.bandFirstRow;
  while (cache.bandLastRow + 1 < cache.count && sameLine(cache.bandLastRow, cache.bandLastRow + 1))
    ++cache.bandLastRow;
}

}  // namespace qv::app
