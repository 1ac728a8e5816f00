#include "app/workspaceview/CWorkspaceView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/views/eventlog/CEventLogView.h"
#include "app/views/logview/CTailView.h"
#include "app/views/logview/IViewHost.h"
#include "app/views/metrics/CMetricsView.h"
#include "app/workspaceview/EventLogPaneView.h"
#include "app/workspaceview/LogPaneView.h"
#include "app/workspaceview/MetricsPaneView.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

int mulDivRounded(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = std::abs(static_cast<std::int64_t>(denominator)) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const std::int64_t magnitude =
      (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(denominator));
  return static_cast<int>(negative ? -magnitude : magnitude);
}

CWorkspaceView::CWorkspaceView(IViewHost& host, ITabGroupHost& tabHost, QWidget* parent)
    : QWidget(parent), host_(host), tabHost_(tabHost) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

CWorkspaceView::~CWorkspaceView() {
  // The panes' views call the host while they go; they go before anything the host owns.
  for (auto& [id, pane] : panes_) delete pane.group;
  panes_.clear();
}

const LayoutTree* CWorkspaceView::layout() const {
  Workspace* workspace = host_.workspace();
  return workspace != nullptr ? &workspace->layout() : nullptr;
}

void CWorkspaceView::layoutViews() {
  const LayoutTree* tree = layout();
  if (tree == nullptr) return;
  const std::vector<std::uint32_t> ids = tree->paneIds();
  for (auto it = panes_.begin(); it != panes_.end();) {
    if (std::find(ids.begin(), ids.end(), it->first) == ids.end()) {
      delete it->second.group;
      it = panes_.erase(it);
    } else {
      ++it;
    }
  }
  for (std::uint32_t id : ids) {
    if (panes_.contains(id)) continue;
    auto log = std::make_unique<LogPaneView>(host_);
    LogPaneView* logView = log.get();
    auto events = std::make_unique<EventLogPaneView>(host_, [this](std::uint16_t command) {
      if (commandSink_) commandSink_(command);
    });
    EventLogPaneView* eventView = events.get();
    auto metrics = std::make_unique<MetricsPaneView>(host_);
    MetricsPaneView* metricsView = metrics.get();
    auto* group =
        new CTabGroupView(tabHost_, id, std::move(log), std::move(events), std::move(metrics), this);
    group->setObjectName(QStringLiteral("Varnek.TabGroup"));
    group->show();
    panes_.emplace(id, Pane{group, logView, eventView, metricsView});
  }
  arrange();
  for (auto& [id, pane] : panes_) {
    pane.group->layoutTabs();
    pane.group->setActivePane(id == activePaneId_);
  }
}

void CWorkspaceView::arrange() {
  splitters_.clear();
  if (const LayoutTree* tree = layout()) layoutNode(tree->root(), rect());
  update();
}

void CWorkspaceView::layoutNode(const LayoutNode& node, QRect area) {
  if (node.isPane()) {
    if (auto found = panes_.find(node.id); found != panes_.end())
      found->second.group->setGeometry(area.x(), area.y(), std::max(0, area.width()),
                                       std::max(0, area.height()));
    return;
  }
  const SplitNode& split = node.split();
  const bool sideBySide = split.orientation == 0;
  const int size = sideBySide ? area.width() : area.height();
  const int available = std::max(0, size - splitterWidth_);
  const int first = static_cast<int>(std::lround(available * clampSplitRatio(split.ratio)));
  QRect firstRect;
  QRect bar;
  QRect secondRect;
  // Right and bottom edges as exclusive coordinates, as the rectangles of the layout are.
  const int left = area.x();
  const int top = area.y();
  const int right = area.x() + area.width();
  const int bottom = area.y() + area.height();
  if (sideBySide) {
    firstRect = QRect(QPoint(left, top), QPoint(left + first - 1, bottom - 1));
    bar = QRect(QPoint(left + first, top), QPoint(left + first + splitterWidth_ - 1, bottom - 1));
    secondRect = QRect(QPoint(left + first + splitterWidth_, top), QPoint(right - 1, bottom - 1));
  } else {
    firstRect = QRect(QPoint(left, top), QPoint(right - 1, top + first - 1));
    bar = QRect(QPoint(left, top + first), QPoint(right - 1, top + first + splitterWidth_ - 1));
    secondRect = QRect(QPoint(left, top + first + splitterWidth_), QPoint(right - 1, bottom - 1));
  }
  splitters_.push_back(SplitterInfo{node.id, split.orientation, bar, area});
  layoutNode(*split.first, firstRect);
  layoutNode(*split.second, secondRect);
}

CTabGroupView* CWorkspaceView::groupOf(std::uint32_t paneId) const {
  const auto found = panes_.find(paneId);
  return found == panes_.end() ? nullptr : found->second.group;
}

LogPaneView* CWorkspaceView::logViewOf(std::uint32_t paneId) const {
  const auto found = panes_.find(paneId);
  return found == panes_.end() ? nullptr : found->second.logView;
}

void CWorkspaceView::refreshTabStrips() {
  for (auto& [id, pane] : panes_) {
    if (pane.group->keys().empty()) continue;
    pane.group->tabStrip().setTabs(pane.group->describeTabs(), pane.group->activeTabIndex());
  }
}

void CWorkspaceView::showTabDropMarker(std::uint32_t paneId, int index, bool valid) {
  for (auto& [id, pane] : panes_)
    pane.group->tabStrip().setDropMarker(id == paneId ? index : -1, id == paneId && valid);
}

LeafLookup CWorkspaceView::paneAt(QPoint screen) const {
  for (const auto& [id, pane] : panes_) {
    const QRect area(pane.group->mapToGlobal(QPoint(0, 0)), pane.group->size());
    if (area.contains(screen)) return LeafLookup{id, true};
  }
  return {};
}

void CWorkspaceView::focusActiveView() {
  const auto found = panes_.find(activePaneId_);
  if (found == panes_.end()) return;
  if (found->second.group->kindShown() == DocumentKind::EventLog) {
    if (CEventLogView* view = found->second.eventView->eventView()) view->setFocus();
    return;
  }
  if (found->second.group->kindShown() == DocumentKind::Metrics) {
    if (CMetricsView* view = found->second.metricsView->metricsView()) view->setFocus();
    return;
  }
  if (CTailView* view = found->second.logView->tailView()) view->setFocus();
}

CEventLogView* CWorkspaceView::eventViewOf(std::uint32_t paneId) const {
  const auto found = panes_.find(paneId);
  return found == panes_.end() ? nullptr : found->second.eventView->eventView();
}

CEventLogView* CWorkspaceView::findEventView(std::uint32_t viewId) const {
  for (const auto& [id, pane] : panes_) {
    CEventLogView* view = pane.eventView->eventView();
    if (view != nullptr && view->viewId() == viewId) return view;
  }
  return nullptr;
}

void CWorkspaceView::refreshViewsOfDocument(std::uint32_t documentId, std::uint32_t caretMovedView) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  for (auto& [id, pane] : panes_) {
    CTailView* view = pane.logView->tailView();
    if (view == nullptr || view->viewId() == 0) continue;
    const ViewState* state = workspace->findView(view->viewId());
    if (state == nullptr || state->documentId != documentId) continue;
    if (view->viewId() == caretMovedView)
      view->invalidateCaretMove();
    else
      view->requestFrame();
  }
  refreshEventLogViews(documentId);
}

void CWorkspaceView::refreshEventLogViews(std::uint32_t documentId) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  for (auto& [id, pane] : panes_) {
    CEventLogView* view = pane.eventView->eventView();
    if (view == nullptr || view->viewId() == 0) continue;
    const ViewState* state = workspace->findView(view->viewId());
    if (state != nullptr && state->documentId == documentId) view->requestRepaint();
  }
}

void CWorkspaceView::repaintMetricsViews() {
  for (auto& [id, pane] : panes_)
    if (CMetricsView* view = pane.metricsView->metricsView()) view->invalidateIfVisible();
}

void CWorkspaceView::repaintAllViews() {
  for (auto& [id, pane] : panes_) {
    if (CTailView* view = pane.logView->tailView(); view != nullptr && view->viewId() != 0)
      view->requestFrame();
    if (CEventLogView* view = pane.eventView->eventView(); view != nullptr && view->viewId() != 0)
      view->requestRepaint();
    if (CMetricsView* view = pane.metricsView->metricsView()) view->invalidateIfVisible();
  }
}

CMetricsView* CWorkspaceView::metricsViewOf(std::uint32_t paneId) const {
  const auto found = panes_.find(paneId);
  return found == panes_.end() ? nullptr : found->second.metricsView->metricsView();
}

std::vector<std::uint32_t> CWorkspaceView::shownMetricsViews() const {
  std::vector<std::uint32_t> shown;
  const LayoutTree* tree = layout();
  if (tree == nullptr) return shown;
  for (const std::uint32_t paneId : tree->paneIds()) {
    const auto found = panes_.find(paneId);
    if (found == panes_.end() || found->second.group->kindShown() != DocumentKind::Metrics) continue;
    if (const CMetricsView* view = found->second.metricsView->metricsView();
        view != nullptr && view->viewId() != 0)
      shown.push_back(view->viewId());
  }
  return shown;
}

void CWorkspaceView::setActivePane(std::uint32_t paneId) {
  activePaneId_ = paneId;
  for (auto& [id, pane] : panes_) pane.group->setActivePane(id == paneId);
}

void CWorkspaceView::onDpiChanged(std::uint32_t dpi) {
  dpi_ = dpi;
  splitterWidth_ = std::max(4, mulDivRounded(kSplitterWidthAt96, static_cast<int>(dpi), 96));
  arrange();
}

int CWorkspaceView::hitTestSplitter(QPoint point) const {
  for (std::size_t i = 0; i < splitters_.size(); ++i)
    if (splitters_[i].splitter.contains(point)) return static_cast<int>(i);
  return -1;
}

void CWorkspaceView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ui::Theme& theme = ui::currentTheme();
  painter.fillRect(rect(), theme.window);
  const int thickness = std::max(1, mulDivRounded(1, static_cast<int>(theme.dpi), 96));
  for (const SplitterInfo& info : splitters_) {
    const QRect& bar = info.splitter;
    if (info.orientation == 0) {
      const int x = bar.x() + (bar.width() - thickness) / 2;
      painter.fillRect(QRect(x, bar.y(), thickness, bar.height()), theme.border);
    } else {
      const int y = bar.y() + (bar.height() - thickness) / 2;
      painter.fillRect(QRect(bar.x(), y, bar.width(), thickness), theme.border);
    }
  }
}

void CWorkspaceView::resizeEvent(QResizeEvent*) {
  arrange();
}

void CWorkspaceView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragged_ = hitTestSplitter(event->position().toPoint());
}

void CWorkspaceView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (dragged_ >= 0) dragSplitter(point);
  updateCursor(point);
}

void CWorkspaceView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragged_ = -1;
}

void CWorkspaceView::updateCursor(QPoint point) {
  const int index = dragged_ >= 0 ? dragged_ : hitTestSplitter(point);
  if (index < 0 || static_cast<std::size_t>(index) >= splitters_.size()) {
    unsetCursor();
    return;
  }
  setCursor(splitters_[static_cast<std::size_t>(index)].orientation == 0 ? Qt::SizeHorCursor
                                                                         : Qt::SizeVerCursor);
}

void CWorkspaceView::dragSplitter(QPoint point) {
  if (static_cast<std::size_t>(dragged_) >= splitters_.size()) return;
  const SplitterInfo info = splitters_[static_cast<std::size_t>(dragged_)];
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || workspace->layout().split(info.splitId) == nullptr) return;
  const bool sideBySide = info.orientation == 0;
  const int size = sideBySide ? info.whole.width() : info.whole.height();
  const int pos = sideBySide ? point.x() - info.whole.x() : point.y() - info.whole.y();
  const int available = size - splitterWidth_;
  if (available <= 0) return;
  const double ratio = static_cast<double>(pos - splitterWidth_ / 2) / available;
  workspace->setSplitRatio(info.splitId, ratio);
  arrange();
  repaint();
}

}  // namespace qv::app
