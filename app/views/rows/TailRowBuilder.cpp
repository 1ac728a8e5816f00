#include "app/views/rows/TailRowBuilder.h"

#include <algorithm>

#include "app/views/caret/LineOffsets.h"
#include "documents/layout/WrapRowStarts.h"
#include "documents/records/LineAround.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "sources/text/TextEncoding.h"

namespace qv::app {

namespace {

constexpr std::uint32_t kScrollLead = 8;    // columns shown left of the scroll column in a long line
constexpr std::uint32_t kWindowSlack = 16;  // columns beyond the view's width decoded with it
constexpr std::uint32_t kUnknownWidthWindow = 512;
constexpr char16_t kSoh = 0x0001;
constexpr char16_t kSohPicture = 0x2401;

bool isLastLine(const LineExtent& line, std::uint64_t dataEnd) {
  return line.nextStart >= dataEnd;
}

// Whether a position shows on this line: up to the next line's start, and at the end of an unterminated
// line that ends the data or when the caret shows at the end of its row.
bool belongsTo(const LineExtent& line, std::uint64_t position, bool affinity, std::uint64_t dataEnd) {
  if (position >= dataEnd && isLastLine(line, dataEnd)) return true;
  if (position >= line.start && position < line.nextStart) return true;
  return !hasTerminator(line) && position == line.contentEnd && (isLastLine(line, dataEnd) || affinity);
}

bool showsSoh(const FormatContext* format) {
  return format != nullptr && builtinFormatInfo(format->kind).has(FormatCapability::SohSeparated);
}

void replaceSoh(std::u16string& text) {
  std::replace(text.begin(), text.end(), kSoh, u'|');
  std::replace(text.begin(), text.end(), kSohPicture, u'|');
}

// Spans of a line cut to [from, to) and shifted to `from`; with `open`, highlights reaching `to` are not
// cut there, so a selected line break stays visible.
template <typename Span>
void clipSpans(const std::vector<Span>& spans, std::uint32_t from, std::uint32_t to, bool open,
               std::vector<Span>& out) {
  for (Span span : spans) {
    if (span.end <= from || (span.start >= to && !(open && span.start >= from))) continue;
    span.start = std::max(span.start, from) - from;
    span.end = (open ? span.end : std::min(span.end, to)) - from;
    if (span.end > span.start) out.push_back(span);
  }
}

// A new row of the line that `head` describes: its offsets and number.
VisibleRow& appendRowOf(const VisibleRow& head, TailRowCache& cache) {
  VisibleRow& row = cache.append();
  row.lineStart = head.lineStart;
  row.lineEnd = head.lineEnd;
  row.nextLine = head.nextLine;
  row.lineNumber = head.lineNumber;
  row.lineNumberKnown = head.lineNumberKnown;
  return row;
}

}  // namespace

Status TailRowBuilder::build(const RowDocument& document, TailViewState& view, std::uint32_t maxRows,
                             std::uint32_t visibleColumns, TailRowCache& cache) {
  LineScanner& scanner = *document.scanner;
  cache.resetFrame(document.generation);
  TextNavigator navigator(scanner, *document.layouts, *document.counts, view);
  if (const Status settled = navigator.topForPage(maxRows); !settled) return settled;
  if (const Status collected = collectLines(scanner, view.top, maxRows); !collected) return collected;

  const std::uint64_t start = scanner.dataStart();
  const std::uint64_t end = scanner.dataEnd();
  const double size = static_cast<double>(end - start);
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
    if (view.showLineNumbers && !number.continuation && document.lineNumberAt) {
      if (auto known = document.lineNumberAt(lines_.front().start)) {
        number.value = *known;
        number.known = true;
      }
    }
  }
  markup_ = MarkupState{};  // the state above the first line is not known to the rows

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
    if (view.showObservationTime && hasTerminator(line) && document.growth != nullptr) {
      if (auto seen = document.growth->observedAt(line.nextStart - 1)) {
        head.observedAt = *seen;
        head.observedAtKnown = true;
      }
    }
    const bool firstLine = i == 0;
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
    if (line->nextStart <= position) break;
    position = line->nextStart;
  }
  return ok();
}

std::uint32_t TailRowBuilder::columnOf(const LineExtent& line, std::uint64_t position) const {
  if (position <= line.start) return 0;
  const auto relative =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(position - line.start, UINT32_MAX));
  const auto unit = static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), relative) -
                                             offsets_.begin());
  return columns_[std::min(unit, columns_.size() - 1)];
}

void TailRowBuilder::colourLine(const RowDocument& document) {
  lineStyles_.clear();
  if (document.format == nullptr || document.format->kind == kFormatText || text_.size() > kMaxColouredUnits)
    return;
  spans_.clear();
  document.format->lineSpans(text_, markup_, record_, spans_);
  const std::size_t last = columns_.size() - 1;
  for (const JsonSpan& span : spans_) {
    if (span.start >= span.end) continue;
    lineStyles_.push_back({columns_[std::min<std::size_t>(span.start, last)],
                           columns_[std::min<std::size_t>(span.end, last)],
                           static_cast<TextStyle>(span.kind)});
  }
}

void TailRowBuilder::addHighlights(const TailViewState& view, const LineExtent& line,
                                   const std::function<std::uint32_t(std::uint64_t)>& column) {
  lineHighlights_.clear();
  auto add = [&](std::uint64_t begin, std::uint64_t end, std::uint8_t kind) {
    if (begin >= end || end <= line.start || begin >= line.nextStart) return;
    const std::uint32_t first = column(std::max(begin, line.start));
    std::uint32_t last = column(std::min(end, line.contentEnd));
    if (end > line.contentEnd && hasTerminator(line)) ++last;  // the selected line break shows as a column
    if (last <= first) last = first + 1;
    lineHighlights_.push_back({first, last, kind});
  };
  add(std::min(view.caret, view.anchor), std::max(view.caret, view.anchor), kSelectionHighlight);
  if (view.searchShown) add(view.searchStart, view.searchEnd, kSearchHighlight);
  if (view.markShown) add(view.markStart, view.markEnd, view.markKind);
}

Status TailRowBuilder::appendShortLine(const RowDocument& document, TailViewState& view,
                                       const LineExtent& line, const VisibleRow& head, bool firstLine,
                                       std::uint32_t maxRows, TailRowCache& cache) {
  if (const Status read = readLineText(*document.scanner, line, bytes_); !read) return read;
  text_.clear();
  offsets_.clear();
  decodeLineBytes(document.scanner->encoding(), bytes_, text_, &offsets_);
  if (showsSoh(document.format)) replaceSoh(text_);
  buildDisplayText(text_, view.tabWidth, display_, columns_);
  colourLine(document);
  addHighlights(view, line, [this, &line](std::uint64_t position) { return columnOf(line, position); });

  const std::uint64_t dataEnd = document.scanner->dataEnd();
  caretColumn_.reset();
  targetStart_.reset();
  if (!cache.caretFound && belongsTo(line, view.caret, view.caretAffinity, dataEnd)) {
    caretColumn_ = columnOf(line, view.caret);
  }
  if (view.revealRequested && !cache.targetFound && belongsTo(line, view.revealStart, false, dataEnd)) {
    targetStart_ = columnOf(line, view.revealStart);
    targetEnd_ = std::max(*targetStart_, columnOf(line, std::min(view.revealEnd, line.contentEnd)));
  }
  if (view.wraps()) {
    wrapRowStarts(display_, view.wrapColumns, rowStarts_, view.characterWidths());
  } else {
    rowStarts_.assign(1, 0);
  }
  emitSegments(view, head, firstLine, maxRows, rowStarts_, columns_.back(), display_, 0, cache);
  return ok();
}

void TailRowBuilder::emitSegments(const TailViewState& view, const VisibleRow& head, bool firstLine,
                                  std::uint32_t maxRows, const std::vector<std::uint32_t>& rowStarts,
                                  std::uint32_t totalColumns, std::u16string_view text,
                                  std::uint32_t textColumn, TailRowCache& cache) {
  const auto rowCount = static_cast<std::uint32_t>(rowStarts.size());
  const std::uint32_t firstRow = firstLine && view.wraps() ? std::min(view.topRow, rowCount - 1) : 0;
  const std::uint32_t caretSegment =
      caretColumn_ ? rowOfColumn(rowStarts, *caretColumn_, view.caretAffinity) : UINT32_MAX;
  const std::uint32_t targetSegment =
      targetStart_ ? rowOfColumn(rowStarts, *targetStart_, false) : UINT32_MAX;
  for (std::uint32_t segment = firstRow; segment < rowCount && cache.count < maxRows; ++segment) {
    const bool last = segment + 1 == rowCount;
    const std::uint32_t from = rowStarts[segment];
    const std::uint32_t to = last ? totalColumns : rowStarts[segment + 1];
    VisibleRow& row = appendRowOf(head, cache);
    row.continuation = head.continuation || segment > 0;
    row.hasMore = !last;
    row.startChar = from;
    if (segment == 0) {
      row.observedAt = head.observedAt;
      row.observedAtKnown = head.observedAtKnown;
    }
    const std::uint32_t textFrom =
        std::min<std::uint32_t>(from - std::min(from, textColumn), static_cast<std::uint32_t>(text.size()));
    const std::uint32_t textTo =
        std::min<std::uint32_t>(to - std::min(to, textColumn), static_cast<std::uint32_t>(text.size()));
    row.text.assign(text.substr(textFrom, textTo - std::min(textTo, textFrom)));
    clipSpans(lineStyles_, from, to, false, row.styles);
    clipSpans(lineHighlights_, from, to, last, row.highlights);
    if (segment == caretSegment) {
      cache.caretFound = true;
      cache.caretRow = cache.count - 1;
      cache.caretColumn = *caretColumn_ - from;
    }
    if (segment == targetSegment) {
      cache.targetFound = true;
      cache.targetRow = cache.count - 1;
      cache.targetStartColumn = *targetStart_ - from;
      cache.targetEndColumn = std::min(targetEnd_, to) - from;
    }
    cache.maxTextLength =
        std::max<std::uint32_t>(cache.maxTextLength, static_cast<std::uint32_t>(row.text.size()));
  }
}

Status TailRowBuilder::appendLongLine(const RowDocument& document, TailViewState& view,
                                      const LineExtent& line, const VisibleRow& head, bool firstLine,
                                      std::uint32_t maxRows, std::uint32_t visibleColumns,
                                      TailRowCache& cache) {
  LineScanner& scanner = *document.scanner;
  RowWrap wrap;
  if (view.wraps()) {
    wrap.columns = view.wrapColumns;
    wrap.cjkColumns = view.cjkColumns;
    wrap.emojiColumns = view.emojiColumns;
  }
  auto got = document.layouts->get(scanner, line, view.tabWidth, wrap);
  if (!got) return got.error();
  const RowLayout& layout = **got;
  Status failed = ok();
  auto column = [&](std::uint64_t position) -> std::uint32_t {
    auto at = layout.columnOfOffset(scanner, position);
    if (!at) {
      failed = at.error();
      return 0;
    }
    return *at;
  };
  const std::uint64_t dataEnd = scanner.dataEnd();
  caretColumn_.reset();
  targetStart_.reset();
  if (!cache.caretFound && belongsTo(line, view.caret, view.caretAffinity, dataEnd))
    caretColumn_ = column(view.caret);
  if (view.revealRequested && !cache.targetFound && belongsTo(line, view.revealStart, false, dataEnd)) {
    targetStart_ = column(view.revealStart);
    targetEnd_ = std::max(*targetStart_, column(std::min(view.revealEnd, line.contentEnd)));
  }
  addHighlights(view, line, column);
  if (!failed) return failed;
  lineStyles_.clear();

  if (view.wraps()) {
    const std::vector<std::uint32_t>& rowStarts = layout.rowStarts.empty() ? rowStarts_ : layout.rowStarts;
    if (layout.rowStarts.empty()) rowStarts_.assign(1, 0);
    const auto rowCount = static_cast<std::uint32_t>(rowStarts.size());
    const std::uint32_t firstRow = firstLine ? std::min(view.topRow, rowCount - 1) : 0;
    const std::uint32_t room = static_cast<std::uint32_t>(maxRows - cache.count);
    const std::uint32_t lastRow = std::min(rowCount, firstRow + room);  // exclusive
    const std::uint32_t from = rowStarts[firstRow];
    const std::uint32_t to = lastRow >= rowCount ? layout.columns : rowStarts[lastRow];
    if (const Status read = layout.segmentForColumns(scanner, from, std::max(to, from + 1), segment_); !read)
      return read;
    if (showsSoh(document.format)) replaceSoh(segment_.expanded);
    emitSegments(view, head, firstLine, maxRows, rowStarts, layout.columns, segment_.expanded,
                 segment_.startColumn, cache);
    return ok();
  }

  const std::uint32_t first =
      std::min(view.hScroll < kScrollLead + 1 ? 0 : view.hScroll - kScrollLead, layout.columns);
  const std::uint32_t width = visibleColumns > 0 ? visibleColumns + kWindowSlack : kUnknownWidthWindow;
  const std::uint32_t last =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{first} + width, layout.columns));
  if (const Status read = layout.segmentForColumns(scanner, first, std::max(last, first + 1), segment_);
      !read)
    return read;
  if (showsSoh(document.format)) replaceSoh(segment_.expanded);
  VisibleRow& row = appendRowOf(head, cache);
  row.continuation = head.continuation;
  row.observedAt = head.observedAt;
  row.observedAtKnown = head.observedAtKnown;
  row.startColumn = first;
  const std::size_t offset =
      std::min<std::size_t>(first - std::min(first, segment_.startColumn), segment_.expanded.size());
  row.text.assign(std::u16string_view(segment_.expanded).substr(offset, last - first));
  const bool reachesEnd = last >= layout.columns;
  clipSpans(lineHighlights_, first, last, reachesEnd, row.highlights);
  if (first > 0 || !reachesEnd) cache.followsScroll = true;
  if (caretColumn_) {
    cache.caretFound = true;
    cache.caretRow = cache.count - 1;
    cache.caretColumn = *caretColumn_;
  }
  if (targetStart_) {
    cache.targetFound = true;
    cache.targetRow = cache.count - 1;
    cache.targetStartColumn = *targetStart_;
    cache.targetEndColumn = targetEnd_;
  }
  cache.maxTextLength = std::max(cache.maxTextLength, layout.columns);
  return ok();
}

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
