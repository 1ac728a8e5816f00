/*
 * Handles the input and the state of a metrics chart. Keys, wheel, header buttons and mouse drags
 * change the view's state in the workspace: time window, cursor, range and selected series. That
 * state is found again through target() at each use, and a change normally ends in stateChanged,
 * which repaints and tells the host. Hit tests work in viewport coordinates on plot_, lanes_ and
 * headerButtons_, and times come from windowStart_ and windowEnd_, so these must match the chart
 * on screen.
 */
#include "app/views/metrics/CMetricsView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/views/logview/IViewHost.h"
#include "app/views/metrics/CounterNameTooltip.h"
#include "app/views/metrics/MetricsTimeWindow.h"
#include "core/settings/Settings.h"
#include "core/time/TimeValue.h"
#include "metrics/definition/MetricNames.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "ui/base/QtText.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

namespace {

constexpr std::int64_t kMetricsSearchHalfWindow = 300'000'000;  // 30 s
constexpr double kMetricsDragThreshold = 4;
constexpr double kMetricsRowHeight = 18;

QFont metricsViewFont(double pixels, int weight) {
  QFont font = QApplication::font();
  font.setPixelSize(static_cast<int>(std::lround(pixels)));
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace

CMetricsView::CMetricsView(IViewHost& host, QWidget* parent)
    : QAbstractScrollArea(parent),
      host_(host),
      normalFont_(metricsViewFont(12, 400)),
      smallFont_(metricsViewFont(10.5, 400)),
      valueFont_(metricsViewFont(13, 600)) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Qt no longer clears the viewport before a paint, so painting has to cover all of it.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is down, and hovered_, which the tooltip
  // reads, would not follow the mouse.
  viewport()->setMouseTracking(true);
  verticalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setEnabled(false);
  // Created stopped; setViewId starts it once there is a view to show.
  repaintTimer_ = new QTimer(this);
  repaintTimer_->setInterval(kRepaintTimerMs);
  connect(repaintTimer_, &QTimer::timeout, this, [this] { invalidateIfVisible(); });
}

CMetricsView::~CMetricsView() = default;

// All three pointers are set together or none is, so testing one of them is enough. Use the result
// within the call and don't store it, since the document may be gone by the next event.
CMetricsView::Target CMetricsView::target() const {
  Target found;
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || viewId_ == 0) return found;
  ViewState* view = workspace->findView(viewId_);
  MetricsDocument* document = view != nullptr ? workspace->documentById(view->documentId) : nullptr;
  if (document == nullptr) return found;
  found.view = view;
  found.document = document;
  found.service = &workspace->metricService();
  return found;
}

CMetricsView::SeriesRowTexts CMetricsView::seriesRowTexts(std::size_t index) const {
  const Target t = target();
  if (t.view == nullptr || index >= t.document->metrics().size()) return {};
  const std::int64_t interval = static_cast<std::int64_t>(t.document->intervalMs()) * kTicksPerMillisecond;
  return rowTexts(*t.service, t.document->metrics()[index], t.view->metrics.cursor, t.service->now(),
                  interval);
}

bool CMetricsView::repaintTimerRunning() const {
  return repaintTimer_->isActive();
}

// A drag and a scroll offset belong to the view left behind, so both are dropped. The timer runs
// only while an id is set; 0 means no view and stops it.
void CMetricsView::setViewId(std::uint32_t viewId) {
  if (viewId == viewId_) return;
  viewId_ = viewId;
  dragging_ = false;
  scrollOffset_ = 0;
  if (viewId != 0 && !repaintTimer_->isActive()) repaintTimer_->start();
  if (viewId == 0) repaintTimer_->stop();
  viewport()->update();
}

void CMetricsView::stateChanged() {
  viewport()->update();
  host_.onViewStateChanged(viewId_);
}

// Timer ticks pass through here, so a hidden chart asks for no paint.
void CMetricsView::invalidateIfVisible() {
  if (viewId_ != 0 && isVisible()) viewport()->update();
}

void CMetricsView::setLive(bool live) {
  const Target t = target();
  if (t.view == nullptr) return;
  setMetricsLive(t.view->metrics, live, t.service->now());
  stateChanged();
}

void CMetricsView::setSpan(std::int64_t span) {
  const Target t = target();
  if (t.view == nullptr) return;
  setMetricsSpan(t.view->metrics, span, t.service->now());
  stateChanged();
}

// -1 comes from Plus and from the wheel turned up, 1 from Minus and the wheel turned down. setSpan
// does the notifying.
void CMetricsView::zoom(int direction) {
  const Target t = target();
  if (t.view == nullptr) return;
  setSpan(zoomedMetricSpan(t.view->metrics.span, direction));
}

// The earliest start of retained data over all the document's metrics. Metrics without samples are
// skipped, and with none at all the answer is `now`, which leaves no past to pan to.
std::int64_t CMetricsView::oldestSample(const Target& t, std::int64_t now) const {
  std::optional<std::int64_t> oldest;
  for (const MetricDefinition& metric : t.document->metrics())
    if (const auto span = t.service->retainedRange(metric.key))
      oldest = oldest ? std::min(*oldest, span->first) : span->first;
  return oldest.value_or(now);
}

void CMetricsView::goToOldest() {
  // A distance far beyond any real data; the oldest sample that pan hands to panMetrics is the
  // limit.
  pan(-1e9);
}

void CMetricsView::pan(double fraction) {
  const Target t = target();
  if (t.view == nullptr) return;
  const std::int64_t now = t.service->now();
  panMetrics(t.view->metrics, fraction, now, oldestSample(t, now));
  stateChanged();
}

// Maps x linearly onto the window: with the plot at 100 and 400 wide, x = 200 is a quarter of the
// way in. An x outside the plot is clamped to the nearer edge, so a drag may leave it. An empty
// plot or window gives no time, which also avoids dividing by zero.
std::optional<std::int64_t> CMetricsView::timeAt(double x) const {
  if (!(plot_.width() > 0) || windowEnd_ <= windowStart_) return std::nullopt;
  const double position = std::clamp((x - plot_.left()) / plot_.width(), 0.0, 1.0);
  return windowStart_ + static_cast<std::int64_t>(static_cast<double>(windowEnd_ - windowStart_) * position);
}

std::optional<std::size_t> CMetricsView::seriesAt(double x, double y) const {
  for (const LaneRecord& lane : lanes_) {
    // The bottom edge is excluded, so a point on the border of two touching lanes belongs to the
    // lower one.
    if (lane.series.empty() || y < lane.rect.top() || y >= lane.rect.bottom()) continue;
    // Inside the plot the curves are not told apart: the lane's first series stands for it.
    if (x >= plot_.left()) return lane.series.front();
    // Left of the plot the series are listed in rows of 18 pixels, starting 4 below the lane's
    // top. 45 pixels down is (45 - 4) / 18, so row 2; below the last row the last series counts.
    const auto row =
        static_cast<std::size_t>(std::floor(std::max(0.0, y - lane.rect.top() - 4) / kMetricsRowHeight));
    return lane.series[std::min(row, lane.series.size() - 1)];
  }
  return std::nullopt;
}

// Takes and returns global coordinates. A scrolled lane can reach above or below the plot, so its
// rectangle is cut to the plot's height first.
std::optional<CMetricsView::LaneAt> CMetricsView::laneRectAt(QPoint screen) const {
  const QPointF point = viewport()->mapFromGlobal(QPointF(screen));
  if (point.y() < plot_.top() || point.y() > plot_.bottom()) return std::nullopt;
  for (const LaneRecord& lane : lanes_) {
    if (!lane.rect.contains(point)) continue;
    const QRectF clipped(QPointF(lane.rect.left(), std::max(lane.rect.top(), plot_.top())),
                         QPointF(lane.rect.right(), std::min(lane.rect.bottom(), plot_.bottom())));
    const QRect local = clipped.toAlignedRect();
    return LaneAt{QRect(viewport()->mapToGlobal(local.topLeft()), local.size()), lane.unit};
  }
  return std::nullopt;
}

// A marked range wins; otherwise the cursor gives a window of 30 s on either side, and with
// neither there is nothing to search.
std::optional<std::pair<std::int64_t, std::int64_t>> CMetricsView::searchWindow() const {
  const Target t = target();
  if (t.view == nullptr) return std::nullopt;
  const MetricsViewState& state = t.view->metrics;
  if (state.range) return state.range;
  if (state.cursor)
    return std::make_pair(*state.cursor - kMetricsSearchHalfWindow, *state.cursor + kMetricsSearchHalfWindow);
  return std::nullopt;
}

std::u16string CMetricsView::seriesLabel(std::size_t index) const {
  const Target t = target();
  if (t.document == nullptr || index >= t.document->metrics().size()) return {};
  const MetricDefinition& metric = t.document->metrics()[index];
  // The local names stay empty when the service does not know the series.
  MetricLocalNames local;
  if (const auto info = t.service->series(metric.key))
    local = {info->localNames.object, info->localNames.counter};
  return metricLabel(metric, t.document->styles().get(metric.key).alias, local,
                     static_cast<MetricNameDisplay>(host_.settings().metrics.counterNames));
}

std::u16string CMetricsView::tooltipText(std::optional<std::size_t> series) const {
  const Target t = target();
  if (!series || t.document == nullptr || *series >= t.document->metrics().size()) return {};
  const MetricDefinition& metric = t.document->metrics()[*series];
  const auto info = t.service->series(metric.key);
  std::u16string text = seriesLabel(*series) + u"\n" +
                        counterNameTooltip(metric, info ? info->localNames : CounterNames{}) + u"\n" +
                        counterPath(metric);
  // With an alias the label above no longer shows the counter's name, so a further line gives the
  // label made without the alias.
  if (const std::u16string alias = t.document->styles().get(metric.key).alias; !alias.empty()) {
    MetricLocalNames local;
    if (info) local = {info->localNames.object, info->localNames.counter};
    text +=
        u"\nSeries name (alias) - the counter: " +
        metricLabel(metric, {}, local, static_cast<MetricNameDisplay>(host_.settings().metrics.counterNames));
  }
  return text;
}

void CMetricsView::selectSeriesAt(QPointF point) {
  const Target t = target();
  if (t.view == nullptr) return;
  // A point outside the lanes keeps the present selection. The repaint and notice are left to the
  // caller.
  if (const auto series = seriesAt(point.x(), point.y())) t.view->metrics.selected = *series;
}

// Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press instead of running a
// shortcut bound to it. The list matches the plain keys handled in keyPressEvent; a key added
// there belongs here too.
bool CMetricsView::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride) {
    // The chart's own keys stay with it while it has the focus.
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
      case Qt::Key_Escape:
      case Qt::Key_Space:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Plus:
      case Qt::Key_Minus:
        e->accept();
        return true;
      default:
        break;
    }
  }
  return QAbstractScrollArea::event(e);
}

bool CMetricsView::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    // The series comes from the last mouse move, not from the position in this event.
    const std::u16string text = tooltipText(hovered_);
    if (text.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), ui::toQString(text), viewport());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void CMetricsView::scrollContentsBy(int, int) {
  // updateScrollBar's own changes of the bar also arrive here. Taking them up would replace the
  // fractional offset with the bar's whole number and ask for another paint.
  if (updatingScrollBar_) return;
  scrollOffset_ = std::max(0, verticalScrollBar()->value());
  viewport()->update();
}

void CMetricsView::wheelEvent(QWheelEvent* e) {
  e->accept();
  const QPoint delta = e->angleDelta();
  if (delta.y() == 0 && delta.x() != 0) {
    // A sideways event pans a tenth of the window, whatever its size.
    pan(delta.x() >= 1 ? 0.1 : -0.1);
    return;
  }
  // Fine-grained wheels send parts of a notch, which is 120 units, so the rest is kept. Three
  // events of 50 add up to 150: one notch, with 30 carried over. Division truncates towards zero,
  // so this works in both directions.
  const int total = wheelRemainder_ + delta.y();
  const int notches = total / 120;
  wheelRemainder_ = total - notches * 120;
  if (notches == 0) return;
  if (e->modifiers() & Qt::ControlModifier) {
    // One zoom step for an event, however many notches it holds; scrolling and panning below do
    // scale with them.
    zoom(notches > 0 ? -1 : 1);
  } else if (e->modifiers() & Qt::ShiftModifier) {
    scrollOffset_ = std::max(0.0, scrollOffset_ - 40.0 * notches);
    viewport()->update();
  } else {
    pan(-0.1 * notches);
  }
}

void CMetricsView::keyPressEvent(QKeyEvent* e) {
  const Target t = target();
  if (t.view == nullptr) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  if (e->key() == Qt::Key_S && e->modifiers() == Qt::ControlModifier) {
    // Save keeps the chart in the user's set it came from, else saves it as a new set.
    const bool ownSet = t.document->origin().hasSet() && !t.document->origin().builtIn;
    host_.runViewCommand(ownSet ? cmd::kSaveToMetricSet : cmd::kSaveMetricSet);
    e->accept();
    return;
  }
  MetricsViewState& state = t.view->metrics;
  // The part of the window an arrow key pans by: half with Ctrl, else a tenth.
  const double step = (e->modifiers() & Qt::ControlModifier) ? 0.5 : 0.1;
  const std::size_t count = t.document->metrics().size();
  switch (e->key()) {
    case Qt::Key_Escape:
      state.cursor.reset();
      state.range.reset();
      stateChanged();
      break;
    case Qt::Key_Space:
      setLive(!state.live);
      break;
    case Qt::Key_End:
      setLive(true);
      break;
    case Qt::Key_Home:
      pan(-1e9);
      break;
    case Qt::Key_Left:
      pan(-step);
      break;
    case Qt::Key_Right:
      pan(step);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Guards count - 1, which would wrap round for a chart without series.
      if (count >= 1) {
        const bool up = e->key() == Qt::Key_Up;
        // With nothing selected, Up selects the first series and Down the last. At either end the
        // selection stays put and does not wrap round.
        const std::size_t current = state.selected ? *state.selected : (up ? 0 : count - 1);
        state.selected = up ? (current == 0 ? 0 : current - 1) : std::min(count - 1, current + 1);
        stateChanged();
      }
      break;
    case Qt::Key_Plus:
      zoom(-1);
      break;
    case Qt::Key_Minus:
      zoom(1);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(e);
      // Returns before the accept below, so that an unused key can go on to the parent.
      return;
  }
  e->accept();
}

void CMetricsView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  host_.onViewActivated(viewId_);
  const QPointF point = e->position();
  for (const HeaderButton& button : headerButtons_) {
    const QRectF& r = button.rect;
    if (point.x() < r.left() || point.x() > r.right() || point.y() < r.top() || point.y() > r.bottom())
      continue;
    const Target t = target();
    if (button.command == kLiveCommand && t.view != nullptr) {
      // Buttons are tried before the plot, and a hit ends the press here, so it neither selects a
      // series nor starts a drag.
      setLive(!t.view->metrics.live);
    } else if (button.command <= kSpanCommand && button.command > kSpanCommand - 6) {
      setSpan(kMetricWindowLengths[static_cast<std::size_t>(kSpanCommand - button.command)]);
    } else if (button.command == kSearchRangeCommand) {
      host_.runViewCommand(static_cast<std::uint16_t>(kSearchRangeCommand));
    }
    return;
  }
  const Target t = target();
  if (t.view == nullptr) return;
  selectSeriesAt(point);
  if (plot_.contains(point)) {
    dragStartX_ = point.x();
    // The time under the press is kept, not just its x, so this end of the range stays at its
    // moment even if the window moves during the drag.
    dragStartTime_ = timeAt(point.x()).value_or(0);
    dragging_ = true;
    rangeStarted_ = false;
  }
  stateChanged();
}

void CMetricsView::mouseMoveEvent(QMouseEvent* e) {
  const QPointF point = e->position();
  // Series are hovered only in the list left of the plot; over the curves there is no tooltip.
  const std::optional<std::size_t> over =
      point.x() < plot_.left() ? seriesAt(point.x(), point.y()) : std::nullopt;
  if (over != hovered_) {
    hovered_ = over;
    if (!over) QToolTip::hideText();
  }
  // Below 4 pixels the press still counts as a click, and mouseReleaseEvent then sets the cursor.
  if (!dragging_ || std::fabs(point.x() - dragStartX_) < kMetricsDragThreshold) return;
  const auto time = timeAt(point.x());
  const Target t = target();
  if (!time || t.view == nullptr) return;
  MetricsViewState& state = t.view->metrics;
  if (!rangeStarted_) {
    rangeStarted_ = true;
    // A live window would slide on under the mouse, so the first real drag step stops it at the
    // end it shows now.
    if (state.live) {
      state.live = false;
      state.end = windowEnd_;
    }
  }
  // Ordered by time, so that dragging to the left works as well.
  state.range = std::make_pair(std::min(dragStartTime_, *time), std::max(dragStartTime_, *time));
  state.cursor.reset();
  stateChanged();
}

void CMetricsView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  // The moves have already stored the range; a release without one is a click, which places the
  // cursor and clears any range.
  if (rangeStarted_) return;
  const Target t = target();
  if (t.view == nullptr) return;
  MetricsViewState& state = t.view->metrics;
  state.cursor = timeAt(e->position().x());
  state.range.reset();
  stateChanged();
}

void CMetricsView::contextMenuEvent(QContextMenuEvent* e) {
  QPoint screen = e->globalPos();
  // The keyboard gives no pointer position, so the menu opens near the viewport's corner and the
  // selection stays. With the mouse, the series under the pointer is selected first, and the menu
  // then applies to it.
  if (e->reason() == QContextMenuEvent::Keyboard) {
    screen = viewport()->mapToGlobal(QPoint(24, 24));
  } else {
    selectSeriesAt(e->pos());
    stateChanged();
  }
  host_.showViewMenu(viewId_, screen);
}

void CMetricsView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  if (viewId_ != 0) host_.onViewActivated(viewId_);
}

void CMetricsView::updateScrollBar() {
  QScrollBar* bar = verticalScrollBar();
  updatingScrollBar_ = true;
  // An overflow of up to one pixel does not enable the bar. Content of 900 in a height of 600
  // gives the range 0 to 300 with a page of 600.
  if (contentHeight_ > visibleHeight_ + 1) {
    bar->setRange(0, static_cast<int>(contentHeight_ - visibleHeight_));
    bar->setPageStep(static_cast<int>(visibleHeight_));
    bar->setSingleStep(30);
    bar->setValue(static_cast<int>(scrollOffset_));
    bar->setEnabled(true);
  } else {
    bar->setRange(0, 0);
    bar->setEnabled(false);
  }
  updatingScrollBar_ = false;
}

}  // namespace qv::app
