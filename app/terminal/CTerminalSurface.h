#pragma once
// The drawing surface of the Terminal view: paints the shown terminal's captured frame, sends keys,
// characters and pastes to its shell, selects with the mouse, copies, scrolls back and follows new
// output; its notice says when there is no terminal or the shell has ended.

#include <QFont>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "app/terminal/TerminalEntry.h"
#include "app/terminal/TerminalRenderer.h"

class QScrollBar;

namespace qv {
struct RenderContext;
}
namespace qv::app {

class CTerminalSurface : public QWidget {
 public:
  explicit CTerminalSurface(QWidget* parent);

  // Set by the view.
  std::function<void()> onNewTerminal;
  std::function<void()> onRestart;
  std::function<void()> onClose;
  std::function<void()> onFind;
  // Selects the terminal this many places after the current one.
  std::function<void(int step)> onCycle;
  std::function<void(const std::u16string& text, bool error)> onStatus;
  // The viewer's fonts and metrics, which the grid follows; none keeps the desktop's fixed-pitch font.
  std::function<const RenderContext*()> viewFonts;

  // The smallest grid a shell is fitted to; a smaller surface leaves the shell at its size.
  static constexpr std::int32_t kMinColumns = 20;
  static constexpr std::int32_t kMinRows = 2;
  struct GridSize {
    std::int32_t columns = 80;
    std::int32_t rows = 24;
  };

  // The entry shown, or none; the selection is cleared when it changes.
  void showTerminal(TerminalEntry* entry);
  TerminalEntry* entry() const { return entry_; }
  // What the surface says while no terminal is shown.
  void setNotice(const std::u16string& text, bool error);
  void setActive(bool active) { active_ = active; }
  // New output of the shown terminal: keeps the view where the user scrolled it, and repaints.
  void followOutput();
  // The grid for a new session: what the surface holds, or 80 by 24 while it holds less than the
  // smallest grid.
  GridSize terminalSize() const;
  // The grid the surface holds now, whatever its size.
  GridSize fittedSize() const;
  // Gives the shown session the surface's grid, when it holds at least the smallest one.
  void fitSession();
  // Takes the viewer's font, size and line spacing when they changed since the last look.
  void applyViewFonts();
  // Positive lines scroll back into the scrollback.
  void scrollBy(std::int64_t lines);
  void scrollToBottom();
  // Shows the line, moved to the middle of the rows when it lies outside them.
  void scrollIntoView(std::int64_t line);
  void clearSelection();
  void clearScrollback();
  void copySelection();
  void paste();
  void selectAll();
  // Bytes for the running shell: the view returns to the bottom and the selection ends first.
  void sendInput(const std::string& bytes);
  bool isRunning() const;
  const TerminalFrame& frame() const { return frame_; }
  const TerminalCellMetrics& metrics() const { return renderer_.metrics(); }
  const TerminalRenderer& renderer() const { return renderer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  bool sendSpecialKey(QKeyEvent* event);
  void updateScrollBar();
  TerminalPos positionAt(QPoint point) const;
  void setScrollOffset(std::int64_t offset);
  // The word (two clicks) or the line (three) at a position.
  std::pair<TerminalPos, TerminalPos> extentAt(TerminalPos at) const;

  TerminalEntry* entry_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  TerminalRenderer renderer_;
  TerminalFrame frame_;
  std::u16string notice_;
  bool noticeIsError_ = false;
  bool active_ = false;
  bool selecting_ = false;
  int clicks_ = 0;
  quint64 lastClickTime_ = 0;
  QPoint lastClick_;
  std::pair<TerminalPos, TerminalPos> firstExtent_;
  char16_t highSurrogate_ = 0;
  int wheelRemainder_ = 0;
  // Fits the shell to the surface 40 ms after the last size change.
  QTimer fitTimer_;
  std::uint64_t fontGeneration_ = 0;
};

}  // namespace qv::app
