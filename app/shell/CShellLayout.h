#pragma once
// The main window's client area between the top chrome and the status strip: a side panel at the left
// (the Explorer), the centre pane, and a side panel at the right (the Inspector). A side panel is hidden,
// collapsed to a strip of its header, or shown at a width the user drags; the centre keeps room first
// and the side panels give way when the window is too narrow.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace qv::app {

// One side panel's place, with the width in pixels at 96 dpi.
struct ShellPanelState {
  bool visible = true;
  bool collapsed = false;
  std::int32_t width = 300;
};

// The width of a collapsed side panel at the dpi.
int collapsedPanelWidth(std::uint32_t dpi);

class CShellLayout : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.ShellLayout";
  static constexpr int kSplitterWidth = 5;
  static constexpr int kCollapsedWidth = 28;
  static constexpr std::int32_t kMinPanelWidth = 170;
  static constexpr std::int32_t kMaxPanelWidth = 1400;
  static constexpr int kCentreKeeps = 280;
  // setPanelState's sides.
  static constexpr int kRightSide = 0;
  static constexpr int kLeftSide = 1;

  explicit CShellLayout(QWidget* parent = nullptr);

  // Filled by the owner; an empty callback is not called. The bool is true for the left splitter.
  std::function<void(bool left)> onSplitterDoubleClick;
  std::function<void()> onDragEnd;
  // Commands the side panels' buttons send (their command target is this layout).
  std::function<void(int command)> onCommand;

  // The children become this layout's; a null child is never placed and never gets a splitter.
  void setChildren(QWidget* left, QWidget* centre, QWidget* right);
  // Side kLeftSide (1) is the Explorer panel, kRightSide (0) the Inspector panel; the width is kept in
  // 170..1400.
  void setPanelState(int side, ShellPanelState state);
  void arrange();

  // By index: 0 left, 1 right.
  const ShellPanelState& panelState(int index) const { return states_[index]; }
  // Null for a side given no panel.
  QWidget* sidePanel(int index) const { return children_[index == 0 ? 0 : 2]; }
  QRect splitterRect(int index) const { return splitters_[index]; }
  bool splitterActive(int index) const { return splitterActive_[index]; }
  int draggedSplitter() const { return dragged_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  int splitterAt(QPoint point) const;
  bool resizable(int index) const;
  int occupiedWidth(int index) const;
  void dragTo(int x);

  std::array<QPointer<QWidget>, 3> children_;  // left, centre, right
  std::array<ShellPanelState, 2> states_;
  std::array<QRect, 2> splitters_;
  std::array<bool, 2> splitterActive_{};
  int dragged_ = -1;
  int grabOffset_ = 0;
};

}  // namespace qv::app
