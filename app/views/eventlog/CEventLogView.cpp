/*
 * Shows the rows of an event-log session and moves a caret, a selection and a scroll position over
 * them. Positions are stored in the ViewState as sequence numbers and turned into indices of held
 * rows at each use, since rows can leave the store between two calls. Commands change the
 * ViewState and ask for a repaint; the paint then settles the top row, builds the lines, draws
 * them and refreshes the scroll bars. While the view is live the top is derived from the newest
 * rows, so a command that needs a fixed position pauses first.
 */
#include "app/views/eventlog/CEventLogView.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "app/views/eventlog/EventDisplayLine.h"
#include "app/views/eventlog/EventViewTexts.h"
#include "app/views/render/RenderContext.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr float kEventTextGap = 2;
constexpr std::size_t kNarrowestProviderColumn = 12;
constexpr std::size_t kWidestProviderColumn = 32;

// Held rows by sequence number: the store holds [total - held, total).
std::optional<std::uint64_t> heldIndexOf(const EventRowsShared& rows, std::int64_t position) {
  // The caret and the anchor use -1 for none; cast to unsigned it would become a huge sequence
  // number.
  if (position < 0) return std::nullopt;
  const auto sequence = static_cast<std::uint64_t>(position);
  // With rows 100 to 149 held, 120 gives index 20, while 99 and 150 give nothing.
  if (sequence < rows.firstSequence() || sequence >= rows.nextSequence()) return std::nullopt;
  return sequence - rows.firstSequence();
}

// The reverse of heldIndexOf, without a range check: the caller passes an index of a held row, or
// 0.
std::int64_t positionOfIndex(const EventRowsShared& rows, std::uint64_t index) {
  return static_cast<std::int64_t>(rows.firstSequence() + index);
}

// The highest top row that still fills the page: 100 held rows and a page of 24 give 76, and fewer
// rows than a page give 0.
std::uint64_t bottomRowOf(std::uint64_t held, std::uint32_t page) {
  return held > page ? held - page : 0;
}

}  // namespace

CEventLogView::CEventLogView(IViewHost& host, const RenderContext& context, QWidget* parent)
    : QAbstractScrollArea(parent), host_(host), context_(context), renderer_(context) {
  setObjectName(QString::fromLatin1(kWindowClass));
  const TailScrollBars bars = installTailScrollBars(*this);
  verticalBar_ = bars.vertical;
  horizontalBar_ = bars.horizontal;
  verticalBar_->showValues(ScrollBarValues{1, 1, 0, false});
  horizontalBar_->showValues(ScrollBarValues{1, 1, 0, false});
  clock_.start();
  repaintTimer_.setSingleShot(true);
  // The pacer is asked again when the timer fires, as the frame it was set for may no longer be
  // due.
  connect(&repaintTimer_, &QTimer::timeout, this, [this] {
    if (pacer_.onTimer()) viewport()->update();
  });
  // actionTriggered reports user actions; setting a bar's value does not raise it.
  connect(verticalBar_, &QScrollBar::actionTriggered, this, [this](int action) { OnVScroll(action); });
  connect(horizontalBar_, &QScrollBar::actionTriggered, this, [this](int action) { OnHScroll(action); });
}

void CEventLogView::setViewId(std::uint32_t viewId) {
  if (viewId != viewId_) {
    // Provider widths belong to the session they were measured on.
    providerWidth_ = kFirstProviderWidth;
    // A count of 0 makes the next paint measure again as soon as the session has a provider name.
    measuredProviders_ = 0;
    topLastPainted_ = 0;
  }
  viewId_ = viewId;
  viewport()->update();
}

std::uint64_t CEventLogView::nowMicros() const {
  return static_cast<std::uint64_t>(clock_.nsecsElapsed() / 1'000);
}

// The fallback keeps the result above zero, as rowsPerPage and hitTest divide by it.
float CEventLogView::rowHeight() const {
  return context_.metrics.lineHeight > 0 ? context_.metrics.lineHeight : 16.0f;
}

// The pointers are for immediate use: the view or its session may be gone by the next event, so
// each method looks them up again instead of keeping them. A view id of 0 means no tab.
CEventLogView::CaretContext CEventLogView::caretContext() const {
  CaretContext found;
  Workspace* workspace = viewId_ == 0 ? nullptr : host_.workspace();
  if (workspace == nullptr) return found;
  ViewState* view = workspace->findView(viewId_);
  if (view == nullptr) return found;
  EventLogSession* session = workspace->findEntry(view->documentId);
  if (session == nullptr) return found;
  found.view = view;
  found.session = session;
  return found;
}

std::uint32_t CEventLogView::rowsPerPage() const {
  const float fit = std::floor(std::max(1.0f, static_cast<float>(viewport()->height()) / rowHeight()));
  // One row is taken off for the header line: a height of 400 with rows of 16 fits 25 lines, so
  // the page is 24. It is at least 1, even in a tiny window.
  return static_cast<std::uint32_t>(std::max(1.0f, fit - 1));
}

std::uint32_t CEventLogView::columnsThatFit() const {
  const float charWidth = context_.metrics.charWidth > 0 ? context_.metrics.charWidth : 8.0f;
  // A width of 802 less the gap of 2, at 8 per character, gives 100 columns.
  const float columns = (static_cast<float>(viewport()->width()) - kEventTextGap) / charWidth;
  return std::max(1U, static_cast<std::uint32_t>(std::max(0.0f, columns)));
}

std::uint64_t CEventLogView::topRow() const {
  const CaretContext context = caretContext();
  if (!context) return 0;
  const EventRowsShared& rows = *context.session->rows();
  const std::uint64_t bottom = bottomRowOf(rows.count(), rowsPerPage());
  // A live view ignores eventTop, which may be left over from an earlier pause.
  if (context.view->paused == FollowState::Live) return bottom;
  const auto top = heldIndexOf(rows, static_cast<std::int64_t>(context.view->eventTop));
  // If the stored top row has left the store, the oldest held row takes its place; a top too near
  // the end is pulled back to fill the page.
  return top ? std::min(bottom, *top) : 0;
}

std::uint64_t CEventLogView::caretRow() const {
  const CaretContext context = caretContext();
  if (!context) return 0;
  const EventRowsShared& rows = *context.session->rows();
  // Without a held caret the newest row stands in. An empty store also gives 0, so callers check
  // the count before they use the index.
  if (const auto caret = heldIndexOf(rows, context.view->selectedRow)) return *caret;
  return rows.count() == 0 ? 0 : rows.count() - 1;
}

void CEventLogView::pauseIn(const CaretContext& context) {
  ViewState& view = *context.view;
  if (view.paused == FollowState::Paused) return;
  const EventRowsShared& rows = *context.session->rows();
  // This has to be read before the state changes: while live it is the bottom row, afterwards
  // topRow would answer from the old eventTop.
  const std::uint64_t liveTop = topRow();
  view.paused = FollowState::Paused;
  // These two marks record what the store had received and dropped at the pause; badgeText passes
  // them on.
  view.pausePoint = rows.nextSequence();
  view.eventPauseFirst = rows.firstSequence();
  view.eventTop = rows.count() == 0 ? 0 : static_cast<std::uint64_t>(positionOfIndex(rows, liveTop));
  // A pause gives the view a caret if it has none, on the newest row and with nothing selected.
  if (!heldIndexOf(rows, view.selectedRow) && rows.count() != 0) {
    view.selectedRow = positionOfIndex(rows, rows.count() - 1);
    view.eventAnchor = view.selectedRow;
  }
}

void CEventLogView::pause() {
  if (const CaretContext context = caretContext()) pauseIn(context);
}

void CEventLogView::goToEnd(bool resume) {
  const CaretContext context = caretContext();
  if (!context) return;
  if (resume) {
    // eventTop can stay as it is, since topRow does not read it while live.
    context.view->paused = FollowState::Live;
    context.view->selectedRow = -1;
    context.view->eventAnchor = -1;
  } else {
    pauseIn(context);
  }
  notifyChanged();
}

void CEventLogView::setCaret(std::uint64_t index, bool extend) {
  const CaretContext context = caretContext();
  if (!context) return;
  const EventRowsShared& rows = *context.session->rows();
  if (rows.count() == 0) return;
  // Rows past the end are allowed and mean the last one, as hitTest does not clamp. The check for
  // an empty store above keeps count() - 1 from wrapping.
  index = std::min(index, rows.count() - 1);
  ViewState& view = *context.view;
  // The anchor is taken before pauseIn, which may move both caret and anchor. If it is no longer
  // held, an extended selection starts from the old caret row.
  const std::int64_t oldAnchor =
      heldIndexOf(rows, view.eventAnchor) ? view.eventAnchor : positionOfIndex(rows, caretRow());
  pauseIn(context);
  view.selectedRow = positionOfIndex(rows, index);
  view.eventAnchor = extend ? oldAnchor : view.selectedRow;
  const std::uint64_t top = topRow();
  const std::uint32_t page = rowsPerPage();
  // The view scrolls only as far as needed: with top 50 and a page of 20, row 75 moves the top to
  // 56, and row 60 leaves it alone.
  std::uint64_t newTop = top;
  if (index < top) {
    newTop = index;
  } else if (index >= top + page) {
    newTop = index - page + 1;
  }
  view.eventTop = static_cast<std::uint64_t>(positionOfIndex(rows, newTop));
  notifyChanged();
}

bool CEventLogView::goToRow(std::uint64_t position) {
  const CaretContext context = caretContext();
  if (!context) return false;
  const EventRowsShared& rows = *context.session->rows();
  // A position too large for a signed number turns negative in the cast and is refused as not
  // held.
  const auto index = heldIndexOf(rows, static_cast<std::int64_t>(position));
  if (!index) return false;
  setCaret(*index, false);
  // setCaret has only brought the row into view, so the top is set again to centre it: index 100
  // with a page of 20 gives top 90. Near the end topRow pulls this back to the bottom row.
  const std::uint64_t half = rowsPerPage() / 2;
  const std::uint64_t top = std::min(*index > half ? *index - half : 0, rows.count() - 1);
  context.view->eventTop = static_cast<std::uint64_t>(positionOfIndex(rows, top));
  viewport()->update();
  return true;
}

void CEventLogView::selectAll() {
  const CaretContext context = caretContext();
  if (!context) return;
  const EventRowsShared& rows = *context.session->rows();
  if (rows.count() == 0) return;
  // The pause comes first, as it may place the caret and anchor itself. The selection then runs
  // from the oldest row to the newest without scrolling.
  pauseIn(context);
  context.view->eventAnchor = positionOfIndex(rows, 0);
  context.view->selectedRow = positionOfIndex(rows, rows.count() - 1);
  notifyChanged();
}

void CEventLogView::scrollRows(std::int64_t delta) {
  const CaretContext context = caretContext();
  if (!context) return;
  // Scrolling up leaves live mode, while scrolling down in live mode has nowhere to go. Reaching
  // the bottom of a paused view does not make it live again.
  if (delta < 0) pauseIn(context);
  if (delta > 0 && context.view->paused == FollowState::Live) return;
  const EventRowsShared& rows = *context.session->rows();
  const auto bottom = static_cast<std::int64_t>(bottomRowOf(rows.count(), rowsPerPage()));
  // Deltas reach 2^40 (the top edge); held rows stay far below that, so the sum cannot overflow.
  const std::int64_t wanted =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(topRow()) + delta, 0, bottom);
  context.view->eventTop =
      static_cast<std::uint64_t>(positionOfIndex(rows, static_cast<std::uint64_t>(wanted)));
  notifyChanged();
}

void CEventLogView::scrollColumns(std::int64_t delta) {
  const CaretContext context = caretContext();
  if (!context) return;
  // The limit follows the longest line of the last paint plus two spare columns: 150 characters
  // with 100 that fit allow an offset of up to 52.
  const std::int64_t most =
      std::max<std::int64_t>(0, static_cast<std::int64_t>(longestLine_) + 2 - columnsThatFit());
  const std::int64_t wanted = static_cast<std::int64_t>(context.view->hScroll) + delta;
  context.view->hScroll = static_cast<std::uint32_t>(std::clamp<std::int64_t>(wanted, 0, most));
  viewport()->update();
}

std::optional<std::uint64_t> CEventLogView::hitTest(QPointF point) const {
  const double line = rowHeight();
  if (point.y() < line) return std::nullopt;
  return static_cast<std::uint64_t>(std::floor(point.y() / line)) + topLastPainted_ - 1;
}

void CEventLogView::requestRepaint() {
  if (!isVisible()) return;
  // Only Pending repaints at once. Deferred leaves it to the single-shot timer, and starting that
  // again replaces a wait still running.
  switch (pacer_.requestFrame(static_cast<std::int64_t>(nowMicros()), host_.viewerOptions().liveFrameRate)) {
    case FramePacer::Answer::Coalesced:
      return;
    case FramePacer::Answer::Deferred:
      repaintTimer_.start(static_cast<int>(pacer_.deferMillis()));
      return;
    case FramePacer::Answer::Pending:
      viewport()->update();
      return;
  }
}

void CEventLogView::notifyChanged() {
  viewport()->update();
  host_.onViewStateChanged(viewId_);
}

std::u16string CEventLogView::badgeText() const {
  const CaretContext context = caretContext();
  if (!context) return {};
  const EventRowsShared& rows = *context.session->rows();
  EventPauseCounts counts;
  // Sequence numbers count on as rows are dropped, so the next one serves as the total received.
  counts.total = rows.nextSequence();
  counts.held = rows.count();
  counts.receivedAtPause = context.view->pausePoint;
  counts.evictedAtPause = context.view->eventPauseFirst;
  return eventBadgeText(context.session->state(), context.view->paused == FollowState::Paused, counts);
}

void CEventLogView::paintEvent(QPaintEvent*) {
  OnPaint();
}

// Positions from the previous generation would name other events in the new one, so they are all
// dropped. The paused state itself stays, with its marks set to the first row now held.
void CEventLogView::resetForGeneration(const CaretContext& context) {
  ViewState& view = *context.view;
  const EventRowsShared& rows = *context.session->rows();
  view.selectedRow = -1;
  view.eventAnchor = -1;
  view.eventTop = 0;
  view.pausePoint = rows.firstSequence();
  view.eventPauseFirst = rows.firstSequence();
  view.eventGeneration = context.session->generation();
  measuredProviders_ = 0;
}

// The column only grows while the view lives, so that lines do not jump as names come and go.
void CEventLogView::measureProviders(const EventRowsShared& rows) {
  const std::size_t names = rows.providers.size();
  // The number of names is the only sign of change looked at, which spares most paints the loop
  // over all names.
  if (names == measuredProviders_) return;
  measuredProviders_ = names;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < names; ++i)
    longest = std::max(longest, rows.providers.name(static_cast<std::uint32_t>(i)).size());
  // From a width of 16, a longest name of 20 widens the column to 20, one of 45 to the limit of
  // 32, and one of 9 changes nothing.
  providerWidth_ =
      std::max(providerWidth_, std::clamp(longest, kNarrowestProviderColumn, kWidestProviderColumn));
}

void CEventLogView::buildLines(const CaretContext& context, std::uint64_t top, std::uint32_t page) {
  const ViewState& view = *context.view;
  const EventRowsShared& rows = *context.session->rows();
  EventLineWidths widths;
  widths.time = kEventTimeColumn;
  widths.level = kEventLevelColumn;
  widths.provider = providerWidth_;
  widths.longestProvider = kWidestProviderColumn;
  widths.eventId = kEventIdColumn;
  const std::uint64_t held = rows.count();
  // One header line plus the rows left below top, at most a page: 100 held rows and top 90 need 11
  // lines.
  const std::size_t needed =
      1 + static_cast<std::size_t>(std::min<std::uint64_t>(page, held > top ? held - top : 0));
  // The vector only grows, so its entries are reused from paint to paint. Those from lineCount_ on
  // are stale and must not be read.
  if (lines_.size() < needed) lines_.resize(needed);
  lines_[0].clear();
  lines_[0].text = eventColumnHeader(widths);
  lines_[0].styles.push_back({0, static_cast<std::uint32_t>(lines_[0].text.size()), kEventDimStyle});
  // Only the header and the rows of this page count, so the horizontal range can change while
  // scrolling vertically.
  longestLine_ = lines_[0].text.size();

  const std::uint64_t caret = caretRow();
  const auto anchor = heldIndexOf(rows, view.eventAnchor);
  // caretRow falls back to the newest row, so the stored caret is checked by itself; otherwise a
  // lost one would show a selection nobody made. A single row is not marked.
  const bool marked = anchor && heldIndexOf(rows, view.selectedRow) && *anchor != caret;
  const std::uint64_t low = marked ? std::min(*anchor, caret) : caret;
  const std::uint64_t high = marked ? std::max(*anchor, caret) : caret;
  caretLine_.reset();
  for (std::size_t line = 1; line < needed; ++line) {
    const std::uint64_t index = top + line - 1;
    VisibleRow& out = lines_[line];
    const EventRow& row = rows.row(index);
    formatEventDisplayLine(row, context.session->providerName(row), widths, out);
    // For events this field carries the sequence number, not a byte offset.
    out.lineStart = row.sequence;
    if (marked && index >= low && index <= high)
      out.highlights.push_back({0, static_cast<std::uint32_t>(out.text.size()), kSelectionHighlight});
    // The last find match is drawn on its row, in the column it was found in.
    if (view.eventMatchHighlight && view.eventMatch && view.eventMatch->sequence == row.sequence) {
      const EventFindMatch& match = *view.eventMatch;
      const EventTextMatch where{match.field, static_cast<std::size_t>(match.start),
                                 static_cast<std::size_t>(match.end)};
      if (const auto span = eventHitSpan(row, context.session->providerName(row), widths, where)) {
        // The hit is cut to the text on show and left out when it starts beyond it.
        const std::size_t end = std::min(span->second, out.text.size());
        if (span->first < end)
          out.highlights.push_back(
              {static_cast<std::uint32_t>(span->first), static_cast<std::uint32_t>(end), kSearchHighlight});
      }
    }
    if (index == caret) caretLine_ = line;
    longestLine_ = std::max(longestLine_, out.text.size());
  }
  lineCount_ = needed;
}

void CEventLogView::OnPaint() {
  // Reported before the early return, so that a paint without a tab counts as a frame too.
  pacer_.framePainted(static_cast<std::int64_t>(nowMicros()));
  QPainter painter(viewport());
  LineFrame frame;
  const CaretContext context = caretContext();
  if (!context) {
    lineCount_ = 0;
    renderer_.paintFrame(painter, viewport()->size(), frame);
    return;
  }
  EventLogSession& session = *context.session;
  ViewState& view = *context.view;
  const EventRowsShared& rows = *session.rows();
  // Held to the end of the paint, so that the lines, badge and scroll bars describe the same rows.
  // Nothing called from here may take this lock exclusively.
  std::shared_lock lock(rows.lock);
  // This has to come before topRow, which would otherwise read a position of the old generation.
  if (session.generation() != view.eventGeneration) resetForGeneration(context);
  const std::uint32_t page = rowsPerPage();
  const std::uint64_t top = topRow();
  topLastPainted_ = top;
  // The settled top is stored, so a paused view whose top row was dropped goes on from the row it
  // now shows.
  if (view.paused == FollowState::Paused && rows.count() != 0)
    view.eventTop = static_cast<std::uint64_t>(positionOfIndex(rows, top));
  // The widths must be known before the lines are formatted with them.
  measureProviders(rows);
  buildLines(context, top, page);

  frame.rows = &lines_;
  frame.count = lineCount_;
  frame.firstColumn = view.hScroll;
  const bool paused = view.paused == FollowState::Paused;
  // A live view without focus shows no caret band.
  if (caretLine_ && (focused_ || paused)) {
    frame.caretRow = *caretLine_;
    frame.showBand = true;
    frame.bandFirstRow = *caretLine_;
    frame.bandLastRow = *caretLine_;
  }
  frame.badgeText = badgeText();
  frame.live = session.state() == EventLogState::Live && !paused;
  frame.statusText = eventStatusPillText(session.state(), session.stateText());
  // A notice (a damaged chunk, a reconnect) stands below the column header, never over it.
  frame.statusBelowRows = 1;
  if (rows.count() == 0)
    frame.message = eventEmptyViewText(session.state(), session.stateText(), session.options().filter);
  renderer_.paintFrame(painter, viewport()->size(), frame);
  painter.end();
  // The bars need longestLine_ and topLastPainted_ from this paint, so they are updated last.
  updateScrollBars(context);
  requestShownMessages(context, top, page);
}

void CEventLogView::requestShownMessages(const CaretContext& context, std::uint64_t top, std::uint32_t page) {
  // Messages are requested for the page on show only, and not at all when no row lies at or below
  // top.
  if (context.session->rows()->count() > top) context.session->requestRowMessages(top, page);
}

void CEventLogView::applyScrollBar(TailScrollBar& bar, const ScrollBarValues& values, std::size_t slot) {
  // Each bar has three cache entries, the vertical from slot 0 and the horizontal from slot 3. The
  // enabled flag needs no entry, because updateScrollBars gives a maximum of 0 exactly when a bar
  // is disabled. The initial -1 values let the first call through.
  const std::array<int, 3> next{values.maximum, values.page, values.position};
  const auto at = scrollInfoCache_.begin() + static_cast<std::ptrdiff_t>(slot);
  if (std::equal(next.begin(), next.end(), at)) return;
  std::copy(next.begin(), next.end(), at);
  bar.showValues(values);
}

void CEventLogView::updateScrollBars(const CaretContext& context) {
  const EventRowsShared& rows = *context.session->rows();
  const std::uint64_t held = rows.count();
  const std::uint32_t page = rowsPerPage();
  ScrollBarValues vertical{0, 1, 0, false};
  // The last position is maximum - page + 1: 100 rows and a page of 24 give 99 - 24 + 1 = 76, the
  // same as bottomRowOf. Counts beyond the int range are capped.
  if (held > page) {
    vertical.maximum = static_cast<std::int32_t>(std::min<std::uint64_t>(held - 1, INT32_MAX));
    vertical.page = static_cast<std::int32_t>(page);
    vertical.position = context.view->paused == FollowState::Paused
                            ? static_cast<std::int32_t>(std::min<std::uint64_t>(topLastPainted_, INT32_MAX))
                            : vertical.maximum - vertical.page + 1;
    vertical.enabled = true;
  }
  ScrollBarValues horizontal{0, 1, 0, false};
  const std::uint32_t fit = columnsThatFit();
  // The same two spare columns as in scrollColumns.
  if (fit < longestLine_ + 2) {
    horizontal.maximum = static_cast<std::int32_t>(std::min<std::size_t>(longestLine_ + 2, INT32_MAX));
    horizontal.page = static_cast<std::int32_t>(fit);
    horizontal.position = static_cast<std::int32_t>(context.view->hScroll);
    horizontal.enabled = true;
  }
  applyScrollBar(*verticalBar_, vertical, 0);
  applyScrollBar(*horizontalBar_, horizontal, 3);
}

// The bars show where the view is; the view's own scroll commands move it and repaint.
void CEventLogView::scrollContentsBy(int, int) {}

void CEventLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The new page size takes effect in this repaint, which also refreshes the bars.
  viewport()->update();
}

}  // namespace qv::app
