#pragma once
// A painted, scrollable text surface: one UTF-16 text as rows of the viewer's monospaced grid, soft
// wrapped or not, with colour runs, marked ranges, a caret and, when asked, a selection of its own. It
// knows nothing of documents: it works in offsets of its own text and tells its owner through callbacks,
// and the owner maps those offsets to document positions.

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/views/render/LineRenderer.h"
#include "app/views/rows/TailRowCache.h"

namespace qv::app {

// A range of the surface's text with a value: a highlight kind for marks (0 selection, 1 search
// match, 5 marked field), a renderer style for colour runs (0 the default colour).
struct SurfaceSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // exclusive
  std::uint8_t value = 0;
};

struct SurfaceLine {
  std::uint64_t start = 0;
  std::uint32_t length = 0;
};

struct SurfaceCaret {
  std::uint64_t offset = 0;
  bool present = false;
};

class CLineSurface : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.LineSurface";

  explicit CLineSurface(const RenderContext& context, QWidget* parent = nullptr);

  void setText(std::u16string text);
  // Runs do not overlap (each row finds its first run by a search on the ends).
  void setColourRuns(std::vector<SurfaceSpan> runs);
  void setMarks(SurfaceCaret caret, std::vector<SurfaceSpan> marks);
  void setPlaceholder(std::u16string text);
  // Whether the reader may select the text; a change drops the selection held.
  void setSelectable(bool selectable);
  void setWrap(bool wrap);
  void setHideIdleScrollBars(bool hide);
  void setNoVerticalScroll(bool none);
  void scrollBy(std::int64_t columns, std::int64_t rows);
  void ensureCaretVisible();
  bool hasSelection() const;
  std::u16string selectedText() const;
  // Selects the whole text of a selectable surface (the owner's Select All).
  void selectAll();
  // Rows the text takes at a client width in pixels (lines without wrap).
  std::uint64_t rowCountForWidth(int pixelWidth);
  // Drops cached layouts so that the next paint builds them from the current fonts.
  void releaseTargets();

  // Hit test of a client point: the text offset under it; false for an empty text.
  bool offsetAt(QPoint point, std::uint64_t& offset);

  std::uint32_t visibleColumns() const;
  std::uint32_t visibleRows() const;
  std::uint64_t totalRows();
  std::uint32_t rowHeightPixels() const;

  const std::u16string& text() const { return text_; }
  const std::vector<SurfaceLine>& lines() const { return lines_; }
  std::uint32_t longestLine() const { return longestLine_; }
  std::uint32_t firstColumn() const { return firstColumn_; }
  std::uint64_t topRow() const { return topRow_; }
  bool wraps() const { return wrap_; }
  const std::u16string& placeholder() const { return placeholder_; }
  SurfaceCaret caret() const { return caret_; }
  const std::vector<SurfaceSpan>& marks() const { return marks_; }
  const std::vector<SurfaceSpan>& colourRuns() const { return colourRuns_; }
  bool selectable() const { return selectable_; }
  // The rows the last paint prepared (also used for hit testing).
  const TailRowCache& shownRows() const { return rows_; }
  const LineRenderer& renderer() const { return *renderer_; }
  std::uint64_t selectionAnchor() const { return selectionAnchor_; }
  std::uint64_t selectionEnd() const { return selectionEnd_; }

  std::function<void(std::uint64_t)> caretPlaced;
  std::function<void(std::uint64_t, std::uint64_t)> rangeDragged;
  std::function<void(std::uint64_t)> extendTo;
  std::function<void(std::uint64_t)> wordAt;
  std::function<void(QPoint)> contextMenu;  // global point
  std::function<void(bool)> tabPressed;     // Shift held

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnPaint(QPainter& painter);
  void OnVScroll(int action);
  void OnHScroll(int action);
  void splitLines();
  std::uint32_t wrapWidthFor(std::uint32_t columns) const;
  void computeRows();
  void computeRowsFor(std::uint32_t width);
  std::uint32_t rowEnd(std::size_t line, std::uint64_t row) const;
  std::size_t lineOfRow(std::uint64_t row) const;
  std::size_t lineOfOffset(std::uint64_t offset) const;
  void prepareRows();
  void addRow(std::size_t line, std::uint32_t start, std::uint32_t end, bool continuation, bool endsLine);
  void updateScrollBars();
  void applyBar(QScrollBar& bar, bool needed, int maximum, int page, int position);
  void selectWordAt(std::uint64_t offset);
  // Everything shows: the container scrolls instead, by the whole notches.
  void passWheelToContainer(const QWheelEvent& event, int notches);
  void repaintSurface();

  const RenderContext& context_;
  std::unique_ptr<LineRenderer> renderer_;
  std::uint32_t dpi_ = 96;
  std::u16string text_;
  std::vector<SurfaceLine> lines_;
  std::uint32_t longestLine_ = 0;
  std::vector<std::uint64_t> rowIndex_;
  std::vector<std::uint32_t> rowStarts_;
  std::uint32_t wrapWidth_ = 0;
  std::u16string placeholder_;
  SurfaceCaret caret_;
  std::vector<SurfaceSpan> marks_;
  std::vector<SurfaceSpan> colourRuns_;
  bool wrap_ = false;
  bool hideIdleScrollBars_ = false;
  bool noVerticalScroll_ = false;
  std::uint32_t firstColumn_ = 0;
  std::uint64_t topRow_ = 0;
  int wheelRemainder_ = 0;
  TailRowCache rows_;
  bool caretPlacedInFrame_ = false;
  std::uint64_t caretRowInFrame_ = 0;
  std::uint32_t caretColumnInFrame_ = 0;
  std::uint32_t longestRowInFrame_ = 0;
  bool capturing_ = false;
  std::uint64_t dragAnchor_ = 0;
  bool selectable_ = false;
  std::uint64_t selectionAnchor_ = 0;
  std::uint64_t selectionEnd_ = 0;
  bool selectionActive_ = false;
  bool updatingBars_ = false;
};

// A surface that `owner` holds (and deletes with itself).
CLineSurface* makeLineSurface(const RenderContext& context, QWidget* owner);

}  // namespace qv::app
