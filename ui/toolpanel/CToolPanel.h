#pragma once
// The bottom panel of the main window: a 32 px header with one tab per tool view, the active view's
// header actions and the panel's own buttons, and below it the window of the one active view. The panel
// owns its views and knows them only through IToolView; what its hide, maximize and collapse buttons do
// is its owner's decision, reported through the callbacks.

#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolview/IToolView.h"

class QMenu;

namespace qv::app {

class ToolPanelButton;

class CToolPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.ToolPanel";
  static constexpr int kHeaderHeight = 32;
  static constexpr int kActionButtonCount = 8;
  // Command ids of the header buttons.
  static constexpr int kCmdMaximize = 800;
  static constexpr int kCmdHide = 801;
  static constexpr int kCmdCollapse = 802;
  static constexpr int kCmdMoreTools = 803;
  static constexpr int kCmdMoreActions = 804;
  static constexpr int kCmdFirstAction = 820;

  // Supplied by the owner; an empty callback is not called.
  struct Callbacks {
    std::function<void()> hidePanel;
    std::function<void()> toggleMaximize;
    std::function<void(std::u16string_view key)> viewSelected;
    std::function<void()> toggleCollapse;
  };

  // Shows a popup menu at a screen point with trackPopupMenu's flags; returns the chosen id (0 none).
  using MenuRunner = std::function<int(QMenu& menu, QPoint screen, std::uint32_t flags)>;

  // Creates the panel's window (not yet visible unless its parent shows it) and its buttons.
  explicit CToolPanel(QWidget* parent = nullptr);
  ~CToolPanel() override;

  void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
  // Views are only added; the panel deletes them when it is destroyed.
  void addView(std::unique_ptr<IToolView> view);
  // The last view with exactly this key, or the first view when none has it.
  void selectView(std::u16string_view key);
  // Null while no view is active.
  IToolView* currentView() const;
  // Asks the active view for its header actions again and lays the header out.
  void refreshActiveView();
  void focusCurrentView();
  // Empty while no view is active.
  std::u16string currentKey() const;
  void setShown(bool shown);
  void setCollapsed(bool collapsed);
  void setMaximized(bool maximized);
  void applyTheme();

  // The caption of a view's tab: its title upper-cased.
  static std::u16string tabCaption(const IToolView& view);
  // The tab holding the client point; -1 for none.
  int hitTestTab(QPoint point) const;
  // Runs a header command, as its button would.
  void OnCommand(int id);

  // State read by the owner and by tests.
  std::size_t viewCount() const { return views_.size(); }
  IToolView* viewAt(std::size_t index) const { return views_[index].get(); }
  QRect tabRect(std::size_t index) const { return tabRects_[index]; }
  int activeIndex() const { return active_; }
  int hoverIndex() const { return hover_; }
  bool shown() const { return shown_; }
  bool collapsed() const { return collapsed_; }
  bool maximized() const { return maximized_; }
  const std::vector<HeaderAction>& actions() const { return actions_; }
  const std::vector<int>& visibleActions() const { return visibleActions_; }
  const std::vector<int>& overflowActions() const { return overflowActions_; }
  const std::vector<int>& hiddenTabs() const { return hiddenTabs_; }
  // The header button with this command id; null for another id.
  ToolPanelButton* button(int command) const;
  // The description the tab tooltip shows now; empty when none.
  const std::u16string& tabTooltipText() const { return tooltipText_; }
  // Replaces the popup menus' display (tests answer the menus here).
  MenuRunner menuRunner;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void OnCreate();
  void OnPaint(QPainter& painter);
  void layoutHeader();
  int placeActions(int x);
  void placeTabs(int x);
  int tabWidth(const IToolView& view) const;
  void placeActiveWindow();
  void setHover(int index);
  void updateTabTooltip();
  void clickTab(int index);
  void moreToolsMenu();
  void moreActionsMenu();
  int runMenu(QMenu& menu, QPoint screen, std::uint32_t flags);

  std::vector<std::unique_ptr<IToolView>> views_;
  std::vector<QRect> tabRects_;
  int active_ = -1;
  int hover_ = -1;
  bool maximized_ = false;
  bool collapsed_ = false;
  bool shown_ = false;
  Callbacks callbacks_;
  ToolPanelButton* collapse_ = nullptr;
  ToolPanelButton* maximize_ = nullptr;
  ToolPanelButton* hide_ = nullptr;
  ToolPanelButton* moreTools_ = nullptr;
  ToolPanelButton* moreActions_ = nullptr;
  std::vector<int> visibleActions_;
  std::vector<int> overflowActions_;
  std::vector<int> hiddenTabs_;
  std::array<ToolPanelButton*, kActionButtonCount> actionButtons_{};
  std::vector<HeaderAction> actions_;
  std::u16string tooltipText_;
};

}  // namespace qv::app
