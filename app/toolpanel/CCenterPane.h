#pragma once
// The middle of the shell layout: the workspace view above the bottom tool panel, with a splitter
// between them that the user drags to set the panel's height. The pane keeps a copy of the panel's
// state (visible, height, maximized, collapsed); the main frame hands it over and reads back a dragged
// height through onSplitterDragEnd.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace qv::app {

class CCenterPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.Center";
  static constexpr int kSplitterHeight = 5;
  static constexpr int kPanelMinHeight = 90;
  static constexpr int kDocumentMinHeight = 120;
  static constexpr std::int32_t kStoredHeightMin = 60;
  static constexpr std::int32_t kStoredHeightMax = 4000;

  struct PanelState {
    bool visible = false;
    std::int32_t height = 240;  // pixels at 96 dpi, the normal state's height
    bool maximized = false;
    bool collapsed = false;
  };

  explicit CCenterPane(QWidget* parent = nullptr);

  void setWorkspaceView(QWidget* view);
  // The tool panel once it exists; the pane places it, it never owns more than its Qt parent does.
  void setPanel(QWidget* panel);
  QWidget* panel() const { return panel_; }
  void setPanelState(const PanelState& state) { state_ = state; }
  const PanelState& panelState() const { return state_; }
  void layoutChildren();
  // Empty unless the panel is in its normal state.
  QRect splitterRect() const { return splitter_; }
  bool dragging() const { return dragOffset_ >= 0; }

  // The height in pixels at 96 dpi when a drag of the splitter ends.
  std::function<void(std::int32_t heightAt96)> onSplitterDragEnd;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void dragTo(int y);

  QPointer<QWidget> workspaceView_;
  QPointer<QWidget> panel_;
  PanelState state_;
  QRect splitter_;
  int dragOffset_ = -1;  // the grab point's distance below the splitter's top while dragging
};

}  // namespace qv::app
