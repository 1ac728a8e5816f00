#pragma once
// The main log view of a document tab: follows the end of a growing file (LIVE) or stays where the user
// put it (PAUSED), paints the visible rows with the line renderer, moves a caret and a selection with
// keys and mouse, scrolls with the wheel and the scroll bars, and tells the main frame when its view
// state changed. It holds only the id of its view state and finds it again at every use.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/views/logview/CaretBlink.h"
#include "app/views/logview/FramePacer.h"
#include "app/views/logview/IViewHost.h"
#include "app/views/logview/ScrollBarValues.h"
#include "app/views/logview/TailScrollBar.h"
#include "app/views/navigation/TextNavigator.h"
#include "app/views/render/LineRenderer.h"
#include "app/views/rows/TailRowBuilder.h"
#include "app/views/rows/TailRowCache.h"
#include "documents/layout/RowLayoutCache.h"

namespace qv::app {

enum class CaretMovement : std::uint8_t {
  CharLeft,
  CharRight,
  WordLeft,
  WordRight,
  LineStart,
  LineEnd,
  DocumentStart,
  DocumentEnd,
  LineUp,
  LineDown,
};

struct HitPosition {
  std::uint64_t position = 0;
  bool affinity = false;
};

class CTailView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.TailView";
  // Timers by number: drag auto-scroll, status banner, caret blink, deferred frame.
  static constexpr int kDragTimer = 1;
  static constexpr int kStatusTimer = 2;
  static constexpr int kBlinkTimer = 3;
  static constexpr int kFrameTimer = 4;

  CTailView(IViewHost& host, const RenderContext& context, QWidget* parent = nullptr);

  void setViewId(std::uint32_t viewId);
  std::uint32_t viewId() const { return viewId_; }
  void setIdleText(std::u16string text);
  const std::u16string& idleText() const { return idleText_; }

  std::uint32_t rowsPerPage() const;
  std::uint32_t visibleColumns() const;
  std::uint32_t wrapColumns() const;
  int caretWidthPixels() const;

  // A change of the document: paints at most at the frame rate, and always the last change.
  void requestFrame();
  void invalidateLogView();
  // The caret moved, and the view with it or not (a key, a jump to a search result): repaints the rows
  // whose look changed (the old and new caret rows, bands and highlights) and moves the rows that stay
  // on screen instead of painting them again; the whole view when more changed.
  void invalidateCaretMove();

  void moveCaret(CaretMovement movement, bool extend);
  // Places the caret at a byte offset as a keyboard move would (pausing a view that does not follow the
  // end) and scrolls its row into view.
  void moveCaretToOffset(std::uint64_t offset);
  void moveCaretByPage(std::int64_t rows, bool extend);
  void scrollByLines(std::int64_t delta);
  void seekFraction(double fraction);
  void goToStart();
  void goToEnd();
  void scrollColumns(std::int64_t delta);
  HitPosition hitTest(QPointF point);
  void clickAt(QPointF point, bool extend);
  // After the wrap switch changed: scrolls so that the caret's row stays on screen (nothing when the
  // caret's line cannot be read).
  void reanchorAfterWrapChange();

  // The rows on screen, as the last paint built them.
  const TailRowCache& shownRows() const { return shownRows_; }
  // The row layouts of the long lines this view laid out, when they were made from that document's data
  // in that generation; none otherwise.
  const RowLayoutCache* layoutsOf(std::uint32_t documentId, std::uint64_t generation) const {
    return documentId == documentId_ && generation == documentGeneration_ ? &layouts_ : nullptr;
  }
  // Those rows' text as Copy Visible Lines takes it (app/views/copy/VisibleLinesText.h); empty without
  // a document.
  std::u16string visibleLinesText();
  // The badge of the last painted frame (LIVE, PAUSED and what arrived since, READ-ONLY); empty before.
  std::u16string shownBadgeText() const {
    return shownFrameValid_ ? shownFrame_.badgeText : std::u16string();
  }
  const LineRenderer& renderer() const { return renderer_; }
  const QTimer& timer(int number) const { return *timers_.at(static_cast<std::size_t>(number - 1)); }
  bool caretShown() const { return blink_.shown(); }
  float textLeft() const { return textLeft_; }
  float rowHeight() const;
  // The horizontal scroll the shown rows were painted with (0 with word wrap).
  std::uint32_t shownFirstColumn() const { return shownFirstColumn_; }
  // The caret that accessibility tools follow, in viewport pixels: it exists while the view has the
  // focus and is placed by each paint that finds the caret; empty otherwise.
  bool hasSystemCaret() const { return systemCaret_; }
  QRect systemCaretRect() const;
  // The caret's rectangle (Qt::ImCursorRectangle) in the view's coordinates, for input methods.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  const FramePacer& pacer() const { return pacer_; }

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
  // What one navigation, caret move or paint works on: the target and the view's caches bound to it.
  struct Bound {
    TailViewTarget target;
    RowDocument document;
    explicit operator bool() const { return target.view != nullptr && target.document.scanner != nullptr; }
  };

  Bound currentDocument();
  void OnPaint(const QRegion& region);
  void OnTimer(int number);
  void OnVScroll(int action);
  void OnHScroll(int action);
  void OnKeyDown(int key, bool ctrl, bool shift);
  Status buildVisibleRows(Bound& bound, TabView& view);
  void paintFrame(QPainter& painter, Bound& bound, const std::u16string& banner, const QRegion& region);
  // The rows of the new frame that look different from the last frame painted, or all of the view
  // when more than rows changed (the gutter, the badges, the scroll, the size).
  QRegion changedRows(const LineFrame& frame, bool& whole) const;
  QRect rowsRect(std::uint64_t first, std::uint64_t last) const;
  // The caret's row of the frame on screen, or the whole view when that frame is not known.
  void invalidateCaretRow();
  void present(QPainter& painter);
  void placeSystemCaret();
  void updateScrollBars();
  void applyScrollBar(TailScrollBar& bar, const ScrollBarValues& values, std::size_t slot);
  // Runs one navigator operation on the view's document, then logs, traces and repaints.
  void navigate(const std::function<Status(TextNavigator&)>& step);
  void afterNavigation(const Status& result, bool wasPaused, TabView& view);
  void caretTail(Bound& bound, bool pageMove, std::int64_t pageRows);
  // How many rows the view moved down since the last paint when its top is one of the rows shown then.
  std::optional<std::uint64_t> rowsMovedSinceShown(const TabView& view) const;
  void restartCaretBlink();
  void autoScrollFrom(QPointF point);
  QPointF clampToClient(QPointF point) const;
  std::uint64_t nowMicros() const;

  IViewHost& host_;
  const RenderContext& context_;
  LineRenderer renderer_;
  FramePacer pacer_;
  std::array<int, 6> scrollInfoCache_{-1, -1, -1, -1, -1, -1};
  TailScrollBar* verticalBar_ = nullptr;
  TailScrollBar* horizontalBar_ = nullptr;
  std::uint32_t viewId_ = 0;
  std::uint32_t documentId_ = 0;
  std::uint64_t documentGeneration_ = 0;
  std::u16string idleText_;
  TailRowBuilder builder_;
  TailRowCache buildRows_;
  TailRowCache shownRows_;
  RowLayoutCache layouts_;
  RowCountCache counts_;
  std::vector<std::u16string> observationTexts_;
  float textLeft_ = 2;
  int wheelRemainder_ = 0;
  int hWheelRemainder_ = 0;
  bool dragging_ = false;
  int autoScrollRows_ = 0;
  bool focused_ = false;
  CaretBlink blink_;
  QElapsedTimer clock_;
  bool revealCaret_ = false;
  bool updatingScrollBars_ = false;
  std::uint32_t shownFirstColumn_ = 0;
  bool systemCaret_ = false;
  int systemCaretX_ = -1;
  int systemCaretY_ = -1;
  std::array<QTimer*, 4> timers_{};
  // The last frame painted (its rows are in shownRows_ until the next build, then in buildRows_).
  LineFrame shownFrame_;
  bool shownFrameValid_ = false;
  QSize shownSize_;
  std::uint64_t shownStyle_ = 0;
  int buildsThisPaint_ = 0;
  bool partialPending_ = false;  // a caret move's rows are waiting for their paint
  std::uint64_t movedRows_ = 0;  // rows the screen's pixels moved up since the last paint
};

}  // namespace qv::app
