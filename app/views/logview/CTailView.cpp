#include "app/views/logview/CTailView.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/views/copy/VisibleLinesText.h"
#include "app/views/logview/BadgeText.h"
#include "app/views/logview/RevealColumns.h"
#include "app/views/logview/TailViewAccessible.h"
#include "app/views/services/ViewTrace.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/diagnostics/PerfCounters.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/gate/AsyncReadGate.h"
#include "ui/base/QtText.h"
#include "ui/fonts/GutterLayout.h"

namespace qv::app {

namespace {

// Start-up timing of the first file's paints: it runs while a diagnostics file takes the marks and ends
// with the first file painted, once per process.
std::atomic<bool> firstFilePainted{false};
std::atomic<bool> visibleLinesPrepared{false};

bool startupTimingActive() {
  return diagnosticsFileOpen() && !firstFilePainted.load();
}

constexpr int kDragIntervalMs = 50;
constexpr int kStatusIntervalMs = 1'000;
constexpr std::int64_t kStatusShownTicks = 50'000'000;  // 5 s
constexpr float kViewTextGap = 2;
constexpr std::uint32_t kMinWrapColumns = 8;

// What a read still answered in the background says while the rows wait: a share is read, an archive
// entry is decoded, or it waits for a reader of compressed files to free.
std::u16string busyBanner(const Error& error) {
  const std::string_view context = error.context != nullptr ? error.context : "";
  if (context == kGateWaitingForReader)
    return u"Waiting for its turn: " + archiveErrorText(ArchiveFailure::ReadersBusy);
  if (context == kGateDecoding) return u"Decompressing...";
  return u"Reading from the network share...";
}

}  // namespace

CTailView::CTailView(IViewHost& host, const RenderContext& context, QWidget* parent)
    : QAbstractScrollArea(parent), host_(host), context_(context), renderer_(context) {
  setObjectName(QString::fromLatin1(kWindowClass));
  const TailScrollBars bars = installTailScrollBars(*this);
  verticalBar_ = bars.vertical;
  horizontalBar_ = bars.horizontal;
  clock_.start();
  installTailViewAccessible();
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    timers_[i] = new QTimer(this);
    const int number = static_cast<int>(i) + 1;
    connect(timers_[i], &QTimer::timeout, this, [this, number] { OnTimer(number); });
  }
  timers_[kDragTimer - 1]->setInterval(kDragIntervalMs);
  timers_[kStatusTimer - 1]->setInterval(kStatusIntervalMs);
  timers_[kFrameTimer - 1]->setSingleShot(true);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnVScroll(action); });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnHScroll(action); });
  updateScrollBars();
}

void CTailView::setViewId(std::uint32_t viewId) {
  viewId_ = viewId;
  viewport()->setCursor(viewId == 0 ? Qt::ArrowCursor : Qt::IBeamCursor);
  invalidateLogView();
}

void CTailView::setIdleText(std::u16string text) {
  idleText_ = std::move(text);
  invalidateLogView();
}

std::uint64_t CTailView::nowMicros() const {
  return static_cast<std::uint64_t>(clock_.nsecsElapsed() / 1'000);
}

float CTailView::rowHeight() const {
  return context_.metrics.lineHeight > 0 ? context_.metrics.lineHeight : 16.0f;
}

std::uint32_t CTailView::rowsPerPage() const {
  return std::max(1U, static_cast<std::uint32_t>(static_cast<float>(viewport()->height()) / rowHeight()));
}

std::uint32_t CTailView::visibleColumns() const {
  const float charWidth = context_.metrics.charWidth > 0 ? context_.metrics.charWidth : 8.0f;
  const float width = static_cast<float>(viewport()->width()) - textLeft_;
  return std::max(1U, static_cast<std::uint32_t>(std::max(0.0f, width / charWidth)));
}

std::uint32_t CTailView::wrapColumns() const {
  const std::uint32_t columns = visibleColumns();
  return std::max(columns < 2 ? 1U : columns - 1, kMinWrapColumns);
}

int CTailView::caretWidthPixels() const {
  const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
  return std::max(1, width);
}

void CTailView::invalidateLogView() {
  viewTrace(kTraceInvalidate, viewId_, 0);
  viewport()->update();
}

void CTailView::requestFrame() {
  switch (pacer_.requestFrame(static_cast<std::int64_t>(nowMicros()), host_.viewerOptions().liveFrameRate)) {
    case FramePacer::Answer::Coalesced:
      return;
    case FramePacer::Answer::Deferred:
      timers_[kFrameTimer - 1]->start(static_cast<int>(pacer_.deferMillis()));
      return;
    case FramePacer::Answer::Pending:
      invalidateLogView();
      return;
  }
}

std::u16string CTailView::visibleLinesText() {
  Bound bound = currentDocument();
  if (!bound) return {};
  const TabView& view = *bound.target.view;
  return qv::visibleLinesText(*bound.document.scanner, layouts_,
                              {shownRows_.rows.data(), static_cast<std::size_t>(shownRows_.count)},
                              view.wraps(), view.tabWidth);
}

CTailView::Bound CTailView::currentDocument() {
  Bound bound;
  if (viewId_ == 0) return bound;
  bound.target = host_.currentDocument(viewId_);
  if (bound.target.view == nullptr) return bound;
  if (bound.target.view->documentId != documentId_ ||
      bound.target.document.generation != documentGeneration_) {
    // The caches were computed from another document's data, or from the file before it rotated. The
    // rows on screen go too: generations of two documents may be equal, and a tab shows its own lines
    // or none while its first rows are read.
    if (bound.target.view->documentId != documentId_) shownRows_.resetFrame(bound.target.document.generation);
    documentId_ = bound.target.view->documentId;
    documentGeneration_ = bound.target.document.generation;
    layouts_.clear();
    counts_ = RowCountCache{};
  }
  bound.document = bound.target.document;
  bound.document.layouts = &layouts_;
  bound.document.counts = &counts_;
  return bound;
}

Status CTailView::buildVisibleRows(Bound& bound, TabView& view) {
  const PerfScope scope = viewScope(kTraceRowsBuilt, viewId_);
  ++buildsThisPaint_;
  const Status built = builder_.build(bound.document, view, rowsPerPage(), visibleColumns(), buildRows_);
  // Rows already on screen stay while a slow share answers.
  if (built || built.error().kind != ErrorKind::ShareBusy) buildRows_.swap(shownRows_);
  return built;
}

void CTailView::paintEvent(QPaintEvent* event) {
  OnPaint(event->region());
}

void CTailView::OnPaint(const QRegion& region) {
  buildsThisPaint_ = 0;
  partialPending_ = false;
  // Reads of a file on a share are answered from the background while painting: never waited for.
  const NonBlockingReadScope noWaiting;
  const std::uint64_t start = nowMicros();
  pacer_.framePainted(static_cast<std::int64_t>(start));
  QPainter painter(viewport());
  Bound bound = currentDocument();
  if (!bound) {
    shownRows_.resetFrame(0);
    shownFrameValid_ = false;
    movedRows_ = 0;
    LineFrame frame;
    frame.message = idleText_;
    renderer_.paintFrame(painter, viewport()->size(), frame);
    present(painter);
    updateScrollBars();
    return;
  }
  TabView& view = *bound.target.view;
  viewTrace(kTracePaintStart, viewId_, bound.document.scanner->dataEnd());
  if (startupTimingActive()) perfMark(u"  paint: begin");
  const std::uint64_t topBefore = view.top;
  const bool pausedBefore = view.paused;
  view.tabWidth = bound.target.tabWidth;
  view.wrapColumns = wrapColumns();
  view.cjkColumns = context_.metrics.cjkCells;
  view.emojiColumns = context_.metrics.emojiCells;

  Status built = buildVisibleRows(bound, view);
  if (built && view.wraps()) {
    const GutterLayout gutter = gutterLayout(context_.metrics, view.showLineNumbers, view.showObservationTime,
                                             shownRows_.maxLineNumber);
    const float left = gutter.totalWidth + kViewTextGap;
    if (left != textLeft_) {
      textLeft_ = left;
      if (wrapColumns() != view.wrapColumns) {
        view.wrapColumns = wrapColumns();
        built = buildVisibleRows(bound, view);
      }
    }
  }
  if (startupTimingActive() && !visibleLinesPrepared.exchange(true))
    perfMark(u"  paint: visible lines prepared");
  std::u16string banner;
  if (!built) {
    if (built.error().kind == ErrorKind::ShareBusy) {
      if (shownRows_.generation != bound.document.generation)
        shownRows_.resetFrame(bound.document.generation);
      if (!bound.target.offline) banner = busyBanner(built.error());
    } else {
      shownRows_.resetFrame(bound.document.generation);
      banner = u"Cannot read the file: " + errorText(built.error());
    }
  }
  const std::uint32_t hBefore = view.hScroll;
  if (!view.wraps()) {
    if (view.revealRequested && shownRows_.targetFound) {
      view.hScroll = revealColumns(view.hScroll, visibleColumns(), shownRows_.targetStartColumn,
                                   shownRows_.targetEndColumn);
    } else if (revealCaret_ && shownRows_.caretFound) {
      view.hScroll =
          revealColumns(view.hScroll, visibleColumns(), shownRows_.caretColumn, shownRows_.caretColumn);
    }
  }
  view.revealRequested = false;
  revealCaret_ = false;
  if (built && shownRows_.followsScroll && view.hScroll != hBefore) built = buildVisibleRows(bound, view);

  paintFrame(painter, bound, banner, region);
  viewTrace(kTraceFrameDrawn, viewId_, nowMicros() - start);
  present(painter);
  updateScrollBars();
  const std::uint64_t end = nowMicros();
  viewTrace(kTracePaintEnd, viewId_, end - start);
  // What the paint showed, for the outside monitor: the data's end and the first row shown.
  if (PerfCounterBlock* counters = openPerfCounters())
    perfCountPaint(*counters, end - start, bound.document.scanner->dataEnd() ^ (view.top << 1));
  placeSystemCaret();
  if (startupTimingActive() && !firstFilePainted.exchange(true)) perfMark(u"first file painted");
  if ((view.paused || pausedBefore) && (view.top != topBefore || view.paused != pausedBefore)) {
    host_.onViewStateChanged(viewId_);
  } else if (!view.paused && view.top != topBefore) {
    host_.onCaretMoved(viewId_);
  }
}

QRect CTailView::rowsRect(std::uint64_t first, std::uint64_t last) const {
  const float height = rowHeight();
  const auto top = static_cast<int>(std::floor(static_cast<float>(first) * height));
  const auto bottom = static_cast<int>(std::ceil(static_cast<float>(last + 1) * height));
  return QRect(0, top, viewport()->width(), bottom - top + 1);
}

namespace {

bool bandHas(const LineFrame& frame, std::uint64_t row) {
  return frame.showBand && row >= frame.bandFirstRow && row <= frame.bandLastRow;
}

bool caretHas(const LineFrame& frame, std::uint64_t row) {
  return frame.caretInFrame && frame.caretRow == row;
}

}  // namespace

QRegion CTailView::changedRows(const LineFrame& frame, bool& whole) const {
  const LineFrame& shown = shownFrame_;
  // The rows of the last frame are in buildRows_ when this paint built its rows once.
  whole = !shownFrameValid_ || buildsThisPaint_ != 1 || shownSize_ != viewport()->size() ||
          shownStyle_ != context_.generation() || shown.firstColumn != frame.firstColumn ||
          shown.showLineNumbers != frame.showLineNumbers ||
          shown.showObservationTime != frame.showObservationTime || shown.numberWidth != frame.numberWidth ||
          shown.timeWidth != frame.timeWidth || shown.gutterWidth != frame.gutterWidth ||
          shown.statusText != frame.statusText || shown.statusBelowRows != frame.statusBelowRows ||
          shown.message != frame.message || shown.caretWidth != frame.caretWidth;
  QRegion changed;
  if (whole) return changed;
  // The badge stands in its band whatever it says: a view that pauses paints that band again.
  if (shown.badgeText != frame.badgeText || shown.live != frame.live)
    changed += renderer_.badgeBand(viewport()->size()).toAlignedRect();
  // The pixels of row i are those of the last frame's row i + moved.
  const std::vector<VisibleRow>& before = buildRows_.rows;
  const std::size_t moved = movedRows_;
  const std::size_t beforeCount = std::min<std::size_t>(shown.count, before.size());
  const std::size_t rows = std::max(beforeCount, frame.count);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::size_t was = i + moved;
    bool same = was < beforeCount && i < frame.count && before[was].looksLike((*frame.rows)[i]) &&
                bandHas(shown, was) == bandHas(frame, i) && caretHas(shown, was) == caretHas(frame, i);
    if (same && caretHas(frame, i))
      same = shown.caretColumn == frame.caretColumn && shown.caretVisible == frame.caretVisible;
    if (!same) changed += rowsRect(i, i);
  }
  return changed;
}

void CTailView::paintFrame(QPainter& painter, Bound& bound, const std::u16string& banner,
                           const QRegion& region) {
  const TabView& view = *bound.target.view;
  const GutterLayout gutter = gutterLayout(context_.metrics, view.showLineNumbers, view.showObservationTime,
                                           shownRows_.maxLineNumber);
  textLeft_ = gutter.totalWidth + kViewTextGap;
  LineFrame frame;
  frame.rows = &shownRows_.rows;
  frame.count = static_cast<std::size_t>(shownRows_.count);
  frame.firstColumn = view.wraps() ? 0 : view.hScroll;
  shownFirstColumn_ = frame.firstColumn;
  frame.showLineNumbers = gutter.showNumbers;
  frame.showObservationTime = gutter.showTimes;
  frame.numberWidth = gutter.numbersWidth;
  frame.timeWidth = gutter.timesWidth;
  frame.gutterWidth = gutter.totalWidth;
  observationTexts_.resize(frame.count);
  for (std::size_t i = 0; i < frame.count; ++i) {
    const VisibleRow& row = shownRows_.rows[i];
    observationTexts_[i] =
        row.observedAtKnown ? formatLocalTime(row.observedAt, false, true) : std::u16string();
  }
  frame.observationTimes = observationTexts_;
  frame.statusText = banner.empty() ? bound.target.statusBanner : banner;
  const std::uint64_t dataEnd = bound.document.scanner->dataEnd();
  const std::uint64_t newBytes = view.paused && dataEnd > view.pausedAt ? dataEnd - view.pausedAt : 0;
  std::optional<std::uint64_t> newLines;
  if (view.paused && bound.target.linesAfter) newLines = bound.target.linesAfter(view.pausedAt);
  const ViewerOptions options = host_.viewerOptions();
  // What a read-only entry decodes after the pause is not new lines, and it is never live.
  if (!bound.target.followed)
    frame.badgeText = view.paused ? badgeText(true, false, std::nullopt, 0) : std::u16string(kReadOnlyBadge);
  else
    frame.badgeText = badgeText(view.paused, options.newLinesWhenPaused, newLines, newBytes);
  frame.live = !view.paused && bound.target.followed;
  if (focused_) {
    frame.caretRow = shownRows_.caretRow;
    frame.caretColumn = shownRows_.caretColumn;
    frame.caretInFrame = shownRows_.caretFound;
    frame.caretVisible = blink_.shown();
  }
  if (options.highlightCurrentLine && shownRows_.caretFound && view.caret == view.anchor) {
    frame.bandFirstRow = shownRows_.bandFirstRow;
    frame.bandLastRow = shownRows_.bandLastRow;
    frame.showBand = true;
  }
  frame.caretWidth = static_cast<float>(caretWidthPixels());
  const QRect all = viewport()->rect();
  if (!(QRegion(all) - region).isEmpty()) {
    // A paint of part of the view (a caret move's rows, a window over it): the rows outside it are
    // left as they are on screen, and whatever changed there is painted by the next paint.
    bool whole = false;
    const QRegion missed = changedRows(frame, whole) - region;
    if (whole) {
      viewport()->update();
      if (shownFrameValid_ && buildsThisPaint_ == 1 && movedRows_ == 0 && shownSize_ == viewport()->size() &&
          shownStyle_ == context_.generation()) {
        // Until that paint the part keeps the last frame, so the view never shows two frames at once.
        LineFrame last = shownFrame_;
        last.rows = &buildRows_.rows;
        last.dirty = region;
        renderer_.paintFrame(painter, viewport()->size(), last);
        movedRows_ = 0;
        return;
      }
    } else {
      frame.dirty = region;
      if (!missed.isEmpty()) viewport()->update(missed);
    }
  }
  movedRows_ = 0;
  renderer_.paintFrame(painter, viewport()->size(), frame);
  frame.dirty = QRegion();
  frame.rows = nullptr;
  shownFrame_ = std::move(frame);
  shownFrameValid_ = true;
  shownSize_ = viewport()->size();
  shownStyle_ = context_.generation();
  const LineFrame& shown = shownFrame_;
  if (!shown.statusText.empty() && !timers_[kStatusTimer - 1]->isActive()) timers_[kStatusTimer - 1]->start();
}

// Qt flushes the painted area itself: ending the painter is the nearest there is to presenting a frame.
void CTailView::present(QPainter& painter) {
  {
    const PerfScope scope = viewScope(kTracePresent, viewId_);
    painter.end();
  }
  const qreal ratio = viewport()->devicePixelRatioF();
  viewTrace(kTracePresentSizes, viewId_,
            packedSizes(static_cast<int>(std::lround(viewport()->width() * ratio)),
                        static_cast<int>(std::lround(viewport()->height() * ratio))));
}

QRect CTailView::systemCaretRect() const {
  if (!systemCaret_ || systemCaretX_ < 0 || systemCaretY_ < 0) return {};
  return QRect(systemCaretX_, systemCaretY_, caretWidthPixels(),
               std::max(1, static_cast<int>(std::lround(rowHeight()))));
}

// Qt's coordinates are already scaled for the screen, so the caret's place in the frame is its place on
// the screen; the platform applies the device pixel ratio.
void CTailView::placeSystemCaret() {
  if (!systemCaret_ || !shownRows_.caretFound) return;
  const float x = renderer_.caretLocated()
                      ? renderer_.caretX()
                      : static_cast<float>(std::int64_t{shownRows_.caretColumn} - shownFirstColumn_) *
                                context_.metrics.charWidth +
                            textLeft_;
  const float y = static_cast<float>(shownRows_.caretRow) * rowHeight();
  const int px = static_cast<int>(std::lround(x));
  const int py = static_cast<int>(std::lround(y));
  if (px == systemCaretX_ && py == systemCaretY_) return;
  systemCaretX_ = px;
  systemCaretY_ = py;
  updateMicroFocus(Qt::ImCursorRectangle);
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent moved(this, tailViewCaretOffset(*this));
    QAccessible::updateAccessibility(&moved);
  }
}

QVariant CTailView::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImCursorRectangle) {
    const QRect caret = systemCaretRect();
    if (!caret.isEmpty()) return caret.translated(viewport()->pos());
  }
  return QAbstractScrollArea::inputMethodQuery(query);
}

void CTailView::applyScrollBar(TailScrollBar& bar, const ScrollBarValues& values, std::size_t slot) {
  const std::array<int, 3> next{values.maximum, values.page, values.position};
  if (std::equal(next.begin(), next.end(), scrollInfoCache_.begin() + static_cast<std::ptrdiff_t>(slot)))
    return;
  std::copy(next.begin(), next.end(), scrollInfoCache_.begin() + static_cast<std::ptrdiff_t>(slot));
  updatingScrollBars_ = true;
  bar.showValues(values);
  updatingScrollBars_ = false;
}

void CTailView::updateScrollBars() {
  TabView* view = viewId_ == 0 ? nullptr : host_.currentDocument(viewId_).view;
  const bool hasDocument = view != nullptr;
  const bool live = hasDocument && !view->paused;
  applyScrollBar(*verticalBar_,
                 verticalScrollValues(hasDocument, live, shownRows_.topFraction, shownRows_.visibleFraction),
                 0);
  applyScrollBar(*horizontalBar_,
                 horizontalScrollValues(hasDocument, hasDocument && view->wraps(), shownRows_.maxTextLength,
                                        visibleColumns(), hasDocument ? view->hScroll : 0),
                 3);
}

// The bars show where the view is; they do not move it. Qt's default repaints the viewport for every
// value a bar takes, and a paint that moves the bars (every paint of a growing LIVE view) would ask for
// another paint at once. The view's own scroll commands invalidate what they change.
void CTailView::scrollContentsBy(int, int) {}

void CTailView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  viewTrace(kTraceResize, viewId_, packedSizes(viewport()->width(), viewport()->height()));
  invalidateLogView();
}

void CTailView::OnTimer(int number) {
  switch (number) {
    case kDragTimer:
      if (!dragging_ || autoScrollRows_ == 0) {
        timers_[kDragTimer - 1]->stop();
        return;
      }
      scrollByLines(autoScrollRows_);
      viewport()->repaint();
      clickAt(clampToClient(viewport()->mapFromGlobal(QCursor::pos())), true);
      return;
    case kStatusTimer: {
      const Bound bound = currentDocument();
      if (!bound || preciseNow() - bound.target.lastStatusTime > kStatusShownTicks) {
        timers_[kStatusTimer - 1]->stop();
        // Once more, so that a notice whose time is over goes.
        if (bound) invalidateLogView();
        return;
      }
      invalidateLogView();
      return;
    }
    case kBlinkTimer:
      if (!blink_.tick(clock_.elapsed(), focused_)) timers_[kBlinkTimer - 1]->stop();
      // Only the caret's row changes its look.
      if (shownFrameValid_ && shownFrame_.caretInFrame)
        viewport()->update(rowsRect(shownFrame_.caretRow, shownFrame_.caretRow));
      else
        invalidateLogView();
      return;
    case kFrameTimer: {
      const bool frameWanted = pacer_.onTimer();
      if (PerfCounterBlock* counters = openPerfCounters()) perfCountLiveTick(*counters, frameWanted);
      if (frameWanted) invalidateLogView();
      return;
    }
    default:
      return;
  }
}

void CTailView::restartCaretBlink() {
  blink_.restart(clock_.elapsed());
  const int blink = CaretBlink::intervalFor(QGuiApplication::styleHints()->cursorFlashTime());
  QTimer& timer = *timers_[kBlinkTimer - 1];
  if (focused_ && blink > 0 && !timer.isActive()) timer.start(blink);
}

// The base class repaints the whole area with its scroll bars on a focus change; here only the caret
// shows the focus, so only its row is painted again.
void CTailView::focusInEvent(QFocusEvent* event) {
  event->accept();
  focused_ = true;
  systemCaret_ = true;
  systemCaretX_ = -1;
  systemCaretY_ = -1;
  restartCaretBlink();
  invalidateCaretRow();
  if (currentDocument()) host_.onViewActivated(viewId_);
}

void CTailView::focusOutEvent(QFocusEvent* event) {
  event->accept();
  focused_ = false;
  systemCaret_ = false;
  timers_[kBlinkTimer - 1]->stop();
  invalidateCaretRow();
}

void CTailView::invalidateCaretRow() {
  if (shownFrameValid_ && shownRows_.caretFound && !partialPending_)
    viewport()->update(rowsRect(shownRows_.caretRow, shownRows_.caretRow));
  else
    invalidateLogView();
}

void CTailView::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint local = event->reason() == QContextMenuEvent::Keyboard
                           ? QPoint(8, 8)
                           : viewport()->mapFromGlobal(event->globalPos());
  host_.showViewMenu(viewId_, viewport()->mapToGlobal(local));
}

}  // namespace qv::app
