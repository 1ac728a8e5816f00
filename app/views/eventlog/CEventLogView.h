#pragma once
// The window of an event-log tab: one line per event the tab's session holds, oldest at the top under
// a header line. It follows the newest events (LIVE) or stays where the user put it (PAUSED), moves a
// caret and a selection, and scrolls both ways. It owns no events and keeps its state (caret, anchor,
// top, pause marks) in the tab's ViewState, referring to rows only by their sequence numbers, so rows
// that leave the store or a new generation never make it point at a wrong row.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/views/logview/FramePacer.h"
#include "app/views/logview/IViewHost.h"
#include "app/views/logview/TailScrollBar.h"
#include "app/views/render/LineRenderer.h"
#include "documents/rows/VisibleRow.h"

namespace qv {
class EventLogSession;
class EventRowsShared;
struct ViewState;
}  // namespace qv

namespace qv::app {

// The command the view sends the main frame on Enter and on a double click.
inline constexpr std::uint16_t kInspectEventCommand = cmd::kInspectRecord;

class CEventLogView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.EventLogView";
  static constexpr std::size_t kFirstProviderWidth = 16;

  struct CaretContext {
    ViewState* view = nullptr;
    EventLogSession* session = nullptr;
    explicit operator bool() const { return view != nullptr && session != nullptr; }
  };

  CEventLogView(IViewHost& host, const RenderContext& context, QWidget* parent = nullptr);

  void setViewId(std::uint32_t viewId);
  std::uint32_t viewId() const { return viewId_; }
  // Sent to the top-level window (Enter, double click); tests and the frame set it.
  void setCommandSink(std::function<void(std::uint16_t)> sink) { commandSink_ = std::move(sink); }

  // The tab's view state and its session, found again through the workspace; empty when either is gone.
  CaretContext caretContext() const;
  std::uint32_t rowsPerPage() const;
  std::uint32_t columnsThatFit() const;
  // Indices into the held rows (0 = the oldest held).
  std::uint64_t topRow() const;
  std::uint64_t caretRow() const;

  void pause();
  // true: LIVE again without a caret; false: pause.
  void goToEnd(bool resume);
  void setCaret(std::uint64_t index, bool extend);
  // Puts the caret on the row of that sequence number in the middle of the page; false when not held.
  bool goToRow(std::uint64_t position);
  void selectAll();
  void scrollRows(std::int64_t delta);
  void scrollColumns(std::int64_t delta);
  // The held row under a point of the viewport, unclamped; none on the header line.
  std::optional<std::uint64_t> hitTest(QPointF point) const;
  // A repaint for arriving events, at most at the live frame rate.
  void requestRepaint();
  void notifyChanged();
  std::u16string badgeText() const;

  // What the last paint drew: the header line first, then the rows.
  const std::vector<VisibleRow>& shownLines() const { return lines_; }
  std::size_t shownLineCount() const { return lineCount_; }
  std::size_t providerWidth() const { return providerWidth_; }
  const FramePacer& pacer() const { return pacer_; }
  float rowHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void OnPaint();
  void OnVScroll(int action);
  void OnHScroll(int action);
  void onKey(int key, bool ctrl, bool shift);
  void pauseIn(const CaretContext& context);
  void resetForGeneration(const CaretContext& context);
  void measureProviders(const EventRowsShared& rows);
  void buildLines(const CaretContext& context, std::uint64_t top, std::uint32_t rows);
  void updateScrollBars(const CaretContext& context);
  void applyScrollBar(TailScrollBar& bar, const ScrollBarValues& values, std::size_t slot);
  void requestShownMessages(const CaretContext& context, std::uint64_t top, std::uint32_t rows);
  void sendCommand(std::uint16_t id);
  void dragTo(QPointF point);
  std::uint64_t nowMicros() const;

  IViewHost& host_;
  const RenderContext& context_;
  LineRenderer renderer_;
  FramePacer pacer_;
  QTimer repaintTimer_;  // timer 1: a deferred repaint
  QElapsedTimer clock_;
  TailScrollBar* verticalBar_ = nullptr;
  TailScrollBar* horizontalBar_ = nullptr;
  std::array<int, 6> scrollInfoCache_{-1, -1, -1, -1, -1, -1};
  std::function<void(std::uint16_t)> commandSink_;
  std::uint32_t viewId_ = 0;
  std::vector<VisibleRow> lines_;
  std::size_t lineCount_ = 0;
  std::size_t longestLine_ = 0;
  std::size_t providerWidth_ = kFirstProviderWidth;
  std::size_t measuredProviders_ = 0;
  std::uint64_t topLastPainted_ = 0;
  std::optional<std::uint64_t> caretLine_;
  int wheelRemainder_ = 0;
  int hWheelRemainder_ = 0;
  bool captured_ = false;
  bool focused_ = false;
};

}  // namespace qv::app
