#include "app/views/linesurface/CLineSurface.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/views/services/ViewTrace.h"
#include "core/text/find/CharClass.h"
#include "documents/layout/WrapRowStarts.h"
#include "ui/base/ScrollActions.h"

namespace qv::app {

namespace {

constexpr int kSurfaceWheelNotch = 120;
constexpr std::int64_t kSurfaceWheelRows = 3;
constexpr std::int64_t kSurfaceWheelColumns = 8;
constexpr std::int64_t kSurfaceHWheelColumns = 4;
constexpr float kSurfaceTextGap = 2;  // DIPs left of the text, as the renderer leaves them
constexpr std::uint32_t kSurfaceMinWrap = 8;
constexpr int kSurfaceKeyboardMenuInset = 8;

bool isSurfaceWordUnit(char16_t c) {
  if (isAsciiLetter(c) || isAsciiDigit(c)) return true;
  switch (c) {
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u'\\':
    case u'_':
    case u'@':
      return true;
    default:
      return false;
  }
}

int surfaceClampToInt(std::uint64_t value) {
  return static_cast<int>(std::min<std::uint64_t>(value, INT_MAX));
}

}  // namespace

CLineSurface::CLineSurface(const RenderContext& context, QWidget* parent)
    : QAbstractScrollArea(parent), context_(context), renderer_(std::make_unique<LineRenderer>(context)) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setCursor(Qt::ArrowCursor);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnVScroll(action); });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnHScroll(action); });
  splitLines();
  updateScrollBars();
}

void CLineSurface::setText(std::u16string text) {
  text_ = std::move(text);
  splitLines();
  wrapWidth_ = 0;
  firstColumn_ = 0;
  topRow_ = 0;
  viewport()->setCursor(text_.empty() ? Qt::ArrowCursor : Qt::IBeamCursor);
  repaintSurface();
}

void CLineSurface::setColourRuns(std::vector<SurfaceSpan> runs) {
  colourRuns_ = std::move(runs);
  // Each row finds its first run by a search on the ends.
  std::sort(colourRuns_.begin(), colourRuns_.end(),
            [](const SurfaceSpan& a, const SurfaceSpan& b) { return a.start < b.start; });
  repaintSurface();
}

void CLineSurface::setMarks(SurfaceCaret caret, std::vector<SurfaceSpan> marks) {
  caret_ = caret;
  marks_ = std::move(marks);
  repaintSurface();
}

void CLineSurface::setPlaceholder(std::u16string text) {
  placeholder_ = std::move(text);
  repaintSurface();
}

void CLineSurface::setSelectable(bool selectable) {
  if (selectable == selectable_) return;
  selectable_ = selectable;
  selectionActive_ = false;
  selectionAnchor_ = selectionEnd_ = 0;
  repaintSurface();
}

void CLineSurface::setWrap(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  firstColumn_ = 0;
  topRow_ = 0;
  wrapWidth_ = 0;
  ensureCaretVisible();
  repaintSurface();
}

void CLineSurface::setHideIdleScrollBars(bool hide) {
  hideIdleScrollBars_ = hide;
  updateScrollBars();
}

void CLineSurface::setNoVerticalScroll(bool none) {
  noVerticalScroll_ = none;
  updateScrollBars();
}

void CLineSurface::releaseTargets() {
  renderer_ = std::make_unique<LineRenderer>(context_);
  wrapWidth_ = 0;
  repaintSurface();
}

void CLineSurface::repaintSurface() {
  viewport()->update();
  updateScrollBars();
}

void CLineSurface::splitLines() {
  lines_.clear();
  longestLine_ = 0;
  std::uint64_t start = 0;
  for (;;) {
    const std::size_t feed = text_.find(u'\n', start);
    const std::uint64_t end = feed == std::u16string::npos ? text_.size() : feed;
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(end - start, UINT32_MAX));
    lines_.push_back({start, length});
    longestLine_ = std::max(longestLine_, length);
    if (feed == std::u16string::npos) break;
    start = feed + 1;
  }
}

std::uint32_t CLineSurface::visibleColumns() const {
  const float charWidth = context_.metrics.charWidth > 0 ? context_.metrics.charWidth : 8.0f;
  const float width = static_cast<float>(viewport()->width()) * 96.0f / static_cast<float>(dpi_) - 2.0f;
  return std::max(1U, static_cast<std::uint32_t>(std::max(0.0f, width / charWidth)));
}

std::uint32_t CLineSurface::visibleRows() const {
  const float rowHeight = context_.metrics.lineHeight > 0 ? context_.metrics.lineHeight : 16.0f;
  const float height = static_cast<float>(viewport()->height()) * 96.0f / static_cast<float>(dpi_);
  return std::max(1U, static_cast<std::uint32_t>(height / rowHeight));
}

std::uint32_t CLineSurface::rowHeightPixels() const {
  const float rowHeight = context_.metrics.lineHeight > 0 ? context_.metrics.lineHeight : 16.0f;
  return static_cast<std::uint32_t>(std::ceil(rowHeight * static_cast<float>(dpi_) / 96.0f));
}

std::uint32_t CLineSurface::wrapWidthFor(std::uint32_t columns) const {
  if (columns < 2) return kSurfaceMinWrap;
  return std::max(kSurfaceMinWrap, columns - 1);
}

void CLineSurface::computeRows() {
  computeRowsFor(wrapWidthFor(visibleColumns()));
}

void CLineSurface::computeRowsFor(std::uint32_t width) {
  if (width == wrapWidth_ && rowIndex_.size() == lines_.size() + 1) return;
  rowIndex_.clear();
  rowStarts_.clear();
  rowIndex_.reserve(lines_.size() + 1);
  const auto widths =
      static_cast<std::uint16_t>(context_.metrics.cjkCells | (context_.metrics.emojiCells << 8));
  std::vector<std::uint32_t> starts;
  for (const SurfaceLine& line : lines_) {
    rowIndex_.push_back(rowStarts_.size());
    wrapRowStarts(std::u16string_view(text_).substr(line.start, line.length), width, starts, widths);
    if (starts.empty()) starts.push_back(0);
    rowStarts_.insert(rowStarts_.end(), starts.begin(), starts.end());
  }
  rowIndex_.push_back(rowStarts_.size());
  wrapWidth_ = width;
}

std::uint64_t CLineSurface::totalRows() {
  if (!wrap_) return lines_.size();
  computeRows();
  return rowIndex_.empty() ? lines_.size() : rowIndex_.back();
}

std::uint64_t CLineSurface::rowCountForWidth(int pixelWidth) {
  if (!wrap_) return lines_.size();
  const float charWidth = context_.metrics.charWidth > 0 ? context_.metrics.charWidth : 8.0f;
  const float width = static_cast<float>(pixelWidth) * 96.0f / static_cast<float>(dpi_) - 2.0f;
  const auto columns = std::max(1U, static_cast<std::uint32_t>(std::max(0.0f, width / charWidth)));
  computeRowsFor(wrapWidthFor(columns));
  return rowIndex_.back();
}

std::uint32_t CLineSurface::rowEnd(std::size_t line, std::uint64_t row) const {
  if (row + 1 < rowIndex_[line + 1]) return rowStarts_[row + 1];
  return lines_[line].length;
}

std::size_t CLineSurface::lineOfRow(std::uint64_t row) const {
  // The last line whose first row is not after the row.
  const auto begin = rowIndex_.begin();
  const auto end = begin + static_cast<std::ptrdiff_t>(lines_.size());
  const auto it = std::upper_bound(begin, end, row);
  return it == begin ? 0 : static_cast<std::size_t>(it - begin - 1);
}

std::size_t CLineSurface::lineOfOffset(std::uint64_t offset) const {
  const auto it =
      std::upper_bound(lines_.begin(), lines_.end(), offset,
                       [](std::uint64_t value, const SurfaceLine& line) { return value < line.start; });
  return it == lines_.begin() ? 0 : static_cast<std::size_t>(it - lines_.begin() - 1);
}

void CLineSurface::addRow(std::size_t line, std::uint32_t start, std::uint32_t end, bool continuation,
                          bool endsLine) {
  const SurfaceLine& source = lines_[line];
  const std::uint64_t rowStart = source.start + start;
  const std::uint64_t rowEndOffset = source.start + end;
  VisibleRow& row = rows_.append();
  row.lineStart = source.start;
  row.lineEnd = source.start + source.length;
  row.nextLine = row.lineEnd + 1;
  row.text.assign(text_, rowStart, end - start);
  row.continuation = continuation;
  row.startChar = start;
  row.hasMore = !endsLine;
  rows_.maxTextLength = std::max(rows_.maxTextLength, end - start);

  const auto relative = [rowStart](std::uint64_t offset) {
    return static_cast<std::uint32_t>(offset - rowStart);
  };
  // Runs sorted by start; the first that may reach the row is found on the ends, which rise with the
  // starts for runs that do not overlap.
  auto run = std::partition_point(colourRuns_.begin(), colourRuns_.end(),
                                  [rowStart](const SurfaceSpan& s) { return s.end <= rowStart; });
  for (; run != colourRuns_.end() && run->start < rowEndOffset; ++run) {
    if (run->end <= rowStart || run->value == 0) continue;
    row.styles.push_back({relative(std::max(run->start, rowStart)),
                          relative(std::min(run->end, rowEndOffset)), static_cast<TextStyle>(run->value)});
  }
  // An empty row counts as one character wide, so that a mark on an empty line shows.
  const std::uint64_t reach = std::max(rowEndOffset, rowStart + 1);
  for (const SurfaceSpan& mark : marks_) {
    if (mark.end <= rowStart || mark.start >= reach) continue;
    row.highlights.push_back(
        {relative(std::max(mark.start, rowStart)), relative(std::min(mark.end, reach)), mark.value});
  }
  if (selectable_ && hasSelection()) {
    const std::uint64_t from = std::min(selectionAnchor_, selectionEnd_);
    const std::uint64_t to = std::max(selectionAnchor_, selectionEnd_);
    if (to > rowStart && from < reach) {
      row.highlights.push_back(
          {relative(std::max(from, rowStart)), relative(std::min(to, reach)), kSelectionHighlight});
    }
  }
  if (caret_.present && !caretPlacedInFrame_ && caret_.offset >= rowStart &&
      (caret_.offset < rowEndOffset || (caret_.offset == rowEndOffset && endsLine))) {
    caretPlacedInFrame_ = true;
    caretRowInFrame_ = rows_.count - 1;
    caretColumnInFrame_ = relative(caret_.offset);
  }
  longestRowInFrame_ = std::max(longestRowInFrame_, end - start);
}

void CLineSurface::prepareRows() {
  rows_.resetFrame(0);
  caretPlacedInFrame_ = false;
  longestRowInFrame_ = 0;
  if (text_.empty()) return;
  const std::uint64_t wanted = static_cast<std::uint64_t>(visibleRows()) + 1;
  if (wrap_) {
    computeRows();
    const std::uint64_t total = rowIndex_.back();
    std::uint64_t row = std::min(topRow_, total);
    std::size_t line = row < total ? lineOfRow(row) : lines_.size();
    for (std::uint64_t n = 0; n < wanted && row < total; ++n, ++row) {
      while (line + 1 < lines_.size() && rowIndex_[line + 1] <= row) ++line;
      const bool endsLine = row + 1 == rowIndex_[line + 1];
      addRow(line, rowStarts_[row], rowEnd(line, row), row != rowIndex_[line], endsLine);
    }
    return;
  }
  const std::uint32_t columns = visibleColumns();
  std::size_t line = static_cast<std::size_t>(std::min<std::uint64_t>(topRow_, lines_.size()));
  for (std::uint64_t n = 0; n < wanted && line < lines_.size(); ++n, ++line) {
    const std::uint32_t length = lines_[line].length;
    const std::uint32_t start = std::min(length, firstColumn_);
    const std::uint32_t end =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(length, std::uint64_t{start} + columns + 2));
    addRow(line, start, end, false, end == length);
  }
}

void CLineSurface::OnPaint(QPainter& painter) {
  prepareRows();
  LineFrame frame;
  frame.rows = &rows_.rows;
  frame.count = rows_.count;
  if (text_.empty()) frame.message = placeholder_;
  frame.caretInFrame = caretPlacedInFrame_;
  frame.caretRow = caretRowInFrame_;
  frame.caretColumn = caretColumnInFrame_;
  frame.caretVisible = caretPlacedInFrame_;
  frame.caretWidth = std::max(1.0f, std::round(static_cast<float>(dpi_) / 96.0f));
  rows_.caretFound = caretPlacedInFrame_;
  rows_.caretRow = caretRowInFrame_;
  rows_.caretColumn = caretColumnInFrame_;
  renderer_->paintFrame(painter, viewport()->size(), frame);
  updateScrollBars();
}

void CLineSurface::paintEvent(QPaintEvent*) {
  const PerfScope scope = viewStepScope(ViewPaintStep::Surface);
  QPainter painter(viewport());
  OnPaint(painter);
}

void CLineSurface::applyBar(QScrollBar& bar, bool needed, int maximum, int page, int position) {
  updatingBars_ = true;
  const bool vertical = &bar == verticalScrollBar();
  const Qt::ScrollBarPolicy policy =
      needed || !hideIdleScrollBars_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (vertical && verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
  if (!vertical && horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
  if (needed) {
    // Qt's range leaves out the page: its last position is the maximum less the page.
    bar.setRange(0, std::max(0, maximum - page + 1));
    bar.setPageStep(page);
    bar.setValue(position);
  } else {
    bar.setRange(0, 0);
  }
  bar.setEnabled(needed);
  updatingBars_ = false;
}

void CLineSurface::updateScrollBars() {
  const std::uint32_t columns = visibleColumns();
  const bool hNeeded = !wrap_ && columns < longestLine_ + 2;
  applyBar(*horizontalScrollBar(), hNeeded, surfaceClampToInt(std::uint64_t{longestLine_} + 2),
           static_cast<int>(columns), surfaceClampToInt(firstColumn_));
  const std::uint64_t total = totalRows();
  const std::uint32_t rows = visibleRows();
  const bool vNeeded = !noVerticalScroll_ && rows < total;
  applyBar(*verticalScrollBar(), vNeeded, surfaceClampToInt(total - 1), static_cast<int>(rows),
           surfaceClampToInt(topRow_));
}

void CLineSurface::scrollBy(std::int64_t columns, std::int64_t rows) {
  const std::int64_t maxColumn =
      std::max<std::int64_t>(0, std::int64_t{longestLine_} - std::int64_t{visibleColumns()} + 2);
  firstColumn_ = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(std::int64_t{firstColumn_} + columns, 0, maxColumn));
  const auto total = static_cast<std::int64_t>(totalRows());
  const std::int64_t maxTop = std::max<std::int64_t>(0, total - std::int64_t{visibleRows()});
  topRow_ = static_cast<std::uint64_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(topRow_) + rows, 0, maxTop));
  repaintSurface();
}

void CLineSurface::OnVScroll(int action) {
  if (updatingBars_) return;
  const std::int64_t rows = visibleRows();
  const auto top = static_cast<std::int64_t>(topRow_);
  const auto target =
      ui::scrollActionTarget(action, top, 1, rows <= 2 ? 1 : rows - 1, verticalScrollBar()->sliderPosition(),
                             static_cast<std::int64_t>(totalRows()));
  if (!target) return;
  scrollBy(0, *target - top);
  verticalScrollBar()->setSliderPosition(surfaceClampToInt(topRow_));
}

void CLineSurface::OnHScroll(int action) {
  if (updatingBars_) return;
  const std::int64_t columns = visibleColumns();
  const std::int64_t first = firstColumn_;
  const auto target =
      ui::scrollActionTarget(action, first, 1, columns <= 3 ? 1 : columns - 2,
                             horizontalScrollBar()->sliderPosition(), std::int64_t{longestLine_} + 2);
  if (!target) return;
  scrollBy(*target - first, 0);
  horizontalScrollBar()->setSliderPosition(surfaceClampToInt(firstColumn_));
}

void CLineSurface::ensureCaretVisible() {
  if (!caret_.present || lines_.empty()) return;
  const std::size_t line = lineOfOffset(caret_.offset);
  const auto column = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(caret_.offset - lines_[line].start, lines_[line].length));
  std::uint64_t caretRow = line;
  const std::uint32_t columns = visibleColumns();
  if (wrap_) {
    computeRows();
    const auto first = rowStarts_.begin() + static_cast<std::ptrdiff_t>(rowIndex_[line]);
    const auto last = rowStarts_.begin() + static_cast<std::ptrdiff_t>(rowIndex_[line + 1]);
    // The row that holds the column: the last whose start is not after it.
    const auto it = std::upper_bound(first, last, column);
    caretRow = rowIndex_[line] + static_cast<std::uint64_t>(std::max<std::ptrdiff_t>(0, it - first - 1));
  } else {
    const std::uint32_t margin = columns >= 48 ? 8 : columns / 6;
    const std::uint32_t third = columns / 3;
    const std::uint64_t col = column;
    const std::uint64_t left = std::uint64_t{firstColumn_} + (firstColumn_ != 0 ? margin : 0);
    if (col < left) {
      if (col + columns < firstColumn_) {
        firstColumn_ = column > third ? column - third : 0;
      } else {
        firstColumn_ = column > margin ? column - margin : 0;
      }
    } else if (col + margin >= std::uint64_t{firstColumn_} + columns) {
      if (col >= std::uint64_t{firstColumn_} + 2ULL * columns) {
        firstColumn_ = column > third ? column - third : 0;
      } else {
        firstColumn_ = static_cast<std::uint32_t>(col + margin - columns + 1);
      }
    }
  }
  const std::uint32_t rows = visibleRows();
  if (caretRow < topRow_) {
    topRow_ = caretRow;
  } else if (caretRow >= topRow_ + rows) {
    topRow_ = caretRow - rows + 1;
  }
  repaintSurface();
}

bool CLineSurface::hasSelection() const {
  return selectionActive_ && selectionAnchor_ != selectionEnd_;
}

void CLineSurface::selectAll() {
  if (!selectable_) return;
  selectionAnchor_ = 0;
  selectionEnd_ = text_.size();
  selectionActive_ = true;
  repaintSurface();
}

std::u16string CLineSurface::selectedText() const {
  if (!hasSelection()) return {};
  const std::uint64_t size = text_.size();
  const std::uint64_t from = std::min({selectionAnchor_, selectionEnd_, size});
  const std::uint64_t to = std::min(std::max(selectionAnchor_, selectionEnd_), size);
  return text_.substr(from, to - from);
}

bool CLineSurface::offsetAt(QPoint point, std::uint64_t& offset) {
  if (text_.empty()) return false;
  const float charWidth = context_.metrics.charWidth > 0 ? context_.metrics.charWidth : 8.0f;
  const float rowHeight = context_.metrics.lineHeight > 0 ? context_.metrics.lineHeight : 16.0f;
  const float scale = 96.0f / static_cast<float>(dpi_);
  const float x = static_cast<float>(point.x()) * scale;
  const float y = static_cast<float>(point.y()) * scale;
  std::uint64_t column =
      static_cast<std::uint64_t>(std::max(0L, std::lround((x - kSurfaceTextGap) / charWidth)));
  const auto visibleRow = static_cast<std::uint64_t>(std::max(0.0f, y / rowHeight));
  if (y >= 0 && visibleRow < rows_.count) {
    const VisibleRow& shown = rows_.rows[visibleRow];
    const float right = static_cast<float>(viewport()->width()) * scale;
    column = renderer_->rowGeometry(shown, 0, kSurfaceTextGap, right).columnAt(x);
  }
  if (y < 0) column = 0;
  const std::uint64_t row = (y < 0 ? 0 : visibleRow) + topRow_;
  if (wrap_) {
    computeRows();
    const std::uint64_t total = rowIndex_.back();
    std::uint64_t target = row;
    bool toEnd = false;
    if (target >= total) {
      target = total - 1;
      toEnd = true;
    }
    const std::size_t line = lineOfRow(target);
    const std::uint32_t start = rowStarts_[target];
    const std::uint32_t length = rowEnd(line, target) - start;
    offset = lines_[line].start + start + (toEnd ? length : std::min<std::uint64_t>(column, length));
    return true;
  }
  std::size_t line = static_cast<std::size_t>(std::min<std::uint64_t>(row, lines_.size() - 1));
  const std::uint32_t length = lines_[line].length;
  const bool toEnd = row >= lines_.size();
  const std::uint64_t inLine = toEnd ? length : std::min<std::uint64_t>(length, column + firstColumn_);
  offset = lines_[line].start + inLine;
  return true;
}

void CLineSurface::selectWordAt(std::uint64_t offset) {
  std::uint64_t from = std::min<std::uint64_t>(offset, text_.size());
  std::uint64_t to = from;
  while (from > 0 && isSurfaceWordUnit(text_[from - 1])) --from;
  while (to < text_.size() && isSurfaceWordUnit(text_[to])) ++to;
  selectionAnchor_ = from;
  selectionEnd_ = to;
  selectionActive_ = true;
  repaintSurface();
}

bool CLineSurface::event(QEvent* event) {
  // Tab belongs to the owner, which moves the focus; Qt would move it before a key handler saw it.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && tabPressed) {
      tabPressed(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void CLineSurface::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ensureCaretVisible();
  repaintSurface();
}

void CLineSurface::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  if (wrap_) computeRows();
  std::uint64_t offset = 0;
  if (!offsetAt(event->position().toPoint(), offset)) return;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (selectable_) {
    if (shift && selectionActive_) {
      selectionEnd_ = offset;
    } else {
      selectionAnchor_ = selectionEnd_ = offset;
      selectionActive_ = true;
    }
    dragAnchor_ = selectionAnchor_;
    repaintSurface();
  } else if (shift && extendTo) {
    extendTo(offset);
  } else {
    dragAnchor_ = offset;
    if (caretPlaced) caretPlaced(offset);
  }
  capturing_ = true;
}

void CLineSurface::mouseMoveEvent(QMouseEvent* event) {
  if (!capturing_) return;
  const QPoint point = event->position().toPoint();
  if (point.y() < 0) {
    scrollBy(0, -1);
  } else if (point.y() >= viewport()->height()) {
    scrollBy(0, 1);
  }
  // The rows of the scrolled frame, for the hit test below.
  prepareRows();
  std::uint64_t offset = 0;
  if (!offsetAt(point, offset)) return;
  if (selectable_) {
    selectionAnchor_ = dragAnchor_;
    selectionEnd_ = offset;
    selectionActive_ = true;
    repaintSurface();
  } else if (rangeDragged) {
    rangeDragged(dragAnchor_, offset);
  }
}

void CLineSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) capturing_ = false;
}

void CLineSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (wrap_) computeRows();
  std::uint64_t offset = 0;
  if (!offsetAt(event->position().toPoint(), offset)) return;
  if (selectable_) {
    selectWordAt(offset);
  } else if (wordAt) {
    wordAt(offset);
  }
}

void CLineSurface::passWheelToContainer(const QWheelEvent& event, int notches) {
  QWidget* container = parentWidget();
  if (container == nullptr || notches == 0) return;
  const QPointF global = event.globalPosition();
  QWheelEvent passed(container->mapFromGlobal(global), global, QPoint(),
                     QPoint(0, notches * kSurfaceWheelNotch), event.buttons(), event.modifiers(),
                     event.phase(), event.inverted());
  QCoreApplication::sendEvent(container, &passed);
}

void CLineSurface::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (delta.y() == 0 && delta.x() != 0) {
    if (!wrap_)
      scrollBy(static_cast<std::int64_t>(delta.x()) / kSurfaceWheelNotch * kSurfaceHWheelColumns, 0);
    event->accept();
    return;
  }
  wheelRemainder_ += delta.y();
  const int notches = wheelRemainder_ / kSurfaceWheelNotch;
  wheelRemainder_ -= notches * kSurfaceWheelNotch;
  if ((event->modifiers() & Qt::ShiftModifier) != 0) {
    scrollBy(-kSurfaceWheelColumns * notches, 0);
  } else if (wrap_) {
    if (totalRows() <= visibleRows()) {
      // Everything shows: the container scrolls instead.
      wheelRemainder_ = 0;
      passWheelToContainer(*event, notches);
      event->accept();
      return;
    }
    scrollBy(0, -kSurfaceWheelRows * notches);
  } else if (lines_.size() >= 2) {
    scrollBy(0, -kSurfaceWheelRows * notches);
  } else {
    scrollBy(-kSurfaceWheelColumns * notches, 0);
  }
  event->accept();
}

void CLineSurface::contextMenuEvent(QContextMenuEvent* event) {
  if (!contextMenu) return;
  const QPoint local = event->reason() == QContextMenuEvent::Keyboard
                           ? QPoint(kSurfaceKeyboardMenuInset, kSurfaceKeyboardMenuInset)
                           : viewport()->mapFromGlobal(event->globalPos());
  contextMenu(viewport()->mapToGlobal(local));
}

CLineSurface* makeLineSurface(const RenderContext& context, QWidget* owner) {
  return new CLineSurface(context, owner);
}

}  // namespace qv::app
