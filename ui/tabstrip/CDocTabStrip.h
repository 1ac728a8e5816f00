#pragma once
// The row of document tabs at the top of a workspace pane and, compact, the row of shell sessions of
// the Terminal view. It lays out the tabs its owner gives it, scrolls them when they do not fit,
// reorders them by dragging, and reports every user action through callbacks: it never changes the
// set of tabs itself.

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/tabstrip/DocTabItem.h"

class QPainter;

namespace qv::app {

class CDocTabStrip : public QWidget {
  Q_OBJECT

 public:
  enum class HitPart : std::uint8_t {
    None = 0,
    Tab = 1,
    Close = 2,
    ScrollLeft = 3,
    ScrollRight = 4,
    List = 5,
    New = 6,
    NewMenu = 7,
    History = 8,
  };

  struct Hit {
    HitPart part = HitPart::None;
    int index = -1;  // with Tab, Close and History
  };

  // Filled by the owner; an empty callback is not called.
  struct Callbacks {
    std::function<void(std::uint32_t key)> selectTab;
    std::function<void(std::uint32_t key)> closeTab;
    std::function<void(std::uint32_t key, QPoint screen)> tabMenu;
    std::function<std::u16string(std::uint32_t key)> tabTooltip;
    std::function<void(std::uint32_t key, std::int64_t newIndex)> moveTab;
    // When set, a tab dragged past the threshold is handed to the owner and the strip reorders nothing.
    std::function<void(std::uint32_t key)> dragTabOut;
    std::function<void()> activatePane;
    std::function<void()> newTab;
    std::function<void(QPoint screen)> newTabMenu;
    std::function<void(std::uint32_t key, QPoint screen)> historyMenu;
  };

  explicit CDocTabStrip(QWidget* parent = nullptr, bool compact = false);

  void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
  void setCompactTooltip(std::u16string text) { compactTooltip_ = std::move(text); }
  // Only changes the painting: the accent line of the active tab.
  void setActivePane(bool active);

  void setTabs(std::vector<DocTabItem> tabs, std::size_t wantedActive);
  int preferredHeight() const;
  // A valid index above the number of tabs is lowered to it; an invalid marker clears it.
  void setDropMarker(int index, bool valid);
  // -1 when the strip has no tabs.
  int insertionIndexAt(int x) const;
  void ensureTabVisible(int index);
  void scrollTabs(int step);
  void relayout();

  Hit hitTest(QPoint point) const;
  QRect historyButtonRect(int index) const;
  // The close glyph's zone at the right end of a shown tab.
  QRect closeZoneRect(int index) const;
  int measureTab(int index) const;

  bool compact() const { return compact_; }
  const std::vector<DocTabItem>& tabs() const { return tabs_; }
  int activeIndex() const { return activeIndex_; }
  const std::vector<QRect>& tabRects() const { return tabRects_; }
  int firstVisible() const { return firstVisible_; }
  bool overflow() const { return overflow_; }
  QRect scrollLeftRect() const { return scrollLeftRect_; }
  QRect scrollRightRect() const { return scrollRightRect_; }
  QRect listRect() const { return listRect_; }
  QRect newRect() const { return newRect_; }
  QRect newMenuRect() const { return newMenuRect_; }
  int dropIndex() const { return dropIndex_; }
  bool dragging() const { return dragging_; }

  // The window kit's handlers, called from Qt's event functions.
  void OnPaint();
  void OnSize();
  void OnLButtonDown(QPoint point);
  void OnLButtonUp(QPoint point);
  void OnMButtonUp(QPoint point);
  void OnRButtonUp(QPoint point);
  void OnMouseMove(QPoint point);
  void OnMouseWheel(int delta);
  void OnMouseLeave();
  void OnCaptureChanged();
  std::u16string OnGetTooltipText(int target) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void layout();
  void placeCompactButtons(int x);
  void hover(QPoint point);
  void clearPress();
  void showTabListMenu();
  int tabIndexRightOf(int x) const;
  QPoint screenPoint(QPoint client) const { return mapToGlobal(client); }
  void paintTab(QPainter& painter, int index) const;
  void paintDropMarker(QPainter& painter) const;
  void paintButtons(QPainter& painter) const;
  bool tabHovered(int index) const;

  Callbacks callbacks_;
  bool compact_ = false;
  std::u16string compactTooltip_;
  QRect newRect_;
  QRect newMenuRect_;
  std::vector<DocTabItem> tabs_;
  int activeIndex_ = 0;
  std::uint32_t activeKey_ = 0;
  bool activePane_ = false;
  std::vector<QRect> tabRects_;
  int firstVisible_ = 0;
  bool overflow_ = false;
  QRect scrollLeftRect_;
  QRect scrollRightRect_;
  QRect listRect_;
  Hit hover_;
  Hit pressed_;
  bool capturing_ = false;
  int dragCandidate_ = -1;
  QPoint downPoint_;
  bool dragging_ = false;
  int dropIndex_ = -1;
  int markerIndex_ = -1;
  bool markerValid_ = false;
  int tooltipTarget_ = -1;  // -2 the compact buttons, else a tab index or -1
};

}  // namespace qv::app
