#pragma once
// The document area of the main window: one tab group pane per pane of the workspace's layout tree,
// side by side or stacked as its splits say, with a draggable splitter between the two halves of every
// split. The layout tree is the model: the view creates and destroys panes to match it and writes back
// only the ratio of a split the user drags.

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "app/workspaceview/WorkspaceDropTarget.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "workspace/layout/LayoutTree.h"

namespace qv::app {

class CEventLogView;
class EventLogPaneView;
class IViewHost;
class LogPaneView;
class CMetricsView;
class MetricsPaneView;

class CWorkspaceView : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.Workspace";
  static constexpr int kSplitterWidthAt96 = 5;

  struct SplitterInfo {
    std::uint32_t splitId = 0;
    std::uint8_t orientation = 0;  // 0 side by side, else stacked
    QRect splitter;
    QRect whole;
  };

  CWorkspaceView(IViewHost& host, ITabGroupHost& tabHost, QWidget* parent = nullptr);
  ~CWorkspaceView() override;

  // Brings the panes up to date with the layout tree and arranges them.
  void layoutViews();
  // Recomputes the splitters and places the panes.
  void arrange();
  CTabGroupView* groupOf(std::uint32_t paneId) const;
  // The log view of the pane, or null.
  LogPaneView* logViewOf(std::uint32_t paneId) const;
  // The event-log view of the pane, or null; the event view that shows a view state, or null.
  CEventLogView* eventViewOf(std::uint32_t paneId) const;
  CEventLogView* findEventView(std::uint32_t viewId) const;
  // Where the event views send their commands (the frame's dispatcher).
  void setCommandSink(std::function<void(std::uint16_t)> sink) { commandSink_ = std::move(sink); }
  // Fresh tab lists for every pane that has documents, without re-reading the layout.
  void refreshTabStrips();
  // The insertion marker in the strip of that pane only.
  void showTabDropMarker(std::uint32_t paneId, int index, bool valid);
  LeafLookup paneAt(QPoint screen) const;
  // Where a tab dropped at the screen point would land (CWorkspaceViewDrop.cpp).
  WorkspaceDropTarget dropTargetAt(QPoint screen) const;
  void focusActiveView();
  // Repaints (at most at the live frame rate) every log or event view that shows a view of the document.
  // `caretMovedView`: a view of it whose caret just moved, which repaints only what the move changed.
  void refreshViewsOfDocument(std::uint32_t documentId, std::uint32_t caretMovedView = 0);
  // The event-log views among them.
  void refreshEventLogViews(std::uint32_t documentId);
  // Repaints the visible metrics views (new samples arrived).
  void repaintMetricsViews();
  // Every view of every tab group draws again: the log and event-log views and the Metrics Views.
  void repaintAllViews();
  // The metrics view of the pane, or null until a metrics tab was shown there.
  CMetricsView* metricsViewOf(std::uint32_t paneId) const;
  // The view ids of the Metrics Views the tab groups show in front, in the layout's order.
  std::vector<std::uint32_t> shownMetricsViews() const;
  void setActivePane(std::uint32_t paneId);
  std::uint32_t activePane() const { return activePaneId_; }
  // The splitter width for the dpi: max(4, 5 x dpi / 96 rounded as MulDiv rounds).
  void onDpiChanged(std::uint32_t dpi);
  int splitterWidth() const { return splitterWidth_; }
  const std::vector<SplitterInfo>& splitters() const { return splitters_; }
  // The index of the splitter under a client point, or -1.
  int hitTestSplitter(QPoint point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Pane {
    CTabGroupView* group = nullptr;          // a child window
    LogPaneView* logView = nullptr;          // owned by the group
    EventLogPaneView* eventView = nullptr;   // owned by the group
    MetricsPaneView* metricsView = nullptr;  // owned by the group
  };

  void layoutNode(const LayoutNode& node, QRect rect);
  void dragSplitter(QPoint point);
  void updateCursor(QPoint point);
  const LayoutTree* layout() const;

  IViewHost& host_;
  ITabGroupHost& tabHost_;
  std::map<std::uint32_t, Pane> panes_;
  std::vector<SplitterInfo> splitters_;
  std::uint32_t activePaneId_ = 0;
  int splitterWidth_ = kSplitterWidthAt96;
  std::uint32_t dpi_ = 96;
  int dragged_ = -1;
  std::function<void(std::uint16_t)> commandSink_;
};

// MulDiv(value, numerator, denominator): the product divided with rounding half away from zero.
int mulDivRounded(int value, int numerator, int denominator);

}  // namespace qv::app
