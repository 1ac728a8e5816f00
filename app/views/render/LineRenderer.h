#pragma once
// Paints frames of text rows: gutter with line numbers and observation times, rows with coloured
// styles and background highlights, the current-line band, the caret, a message, a status banner and
// the LIVE / PAUSED badge. It knows nothing of documents. Monospaced rows are laid out once and reused
// from frame to frame while their text, styles and width stay the same; rows painted twice alike (a
// caret that moves or blinks over rows that stay) are kept as an image and shown from it after that; when
// a whole frame's rows moved by whole rows, the image's pixels move with them and only the rows that came
// in are painted into it.

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/views/render/GridGlyphs.h"
#include "app/views/render/LayoutCache.h"
#include "app/views/render/LineFrame.h"
#include "app/views/render/RenderContext.h"

namespace qv {

// How one row's text sits on screen: the units laid out from `firstChar`, where they start, and for
// text beyond the monospaced fast path the layout that places them.
struct RowGeometry {
  std::uint32_t firstChar = 0;
  std::uint32_t count = 0;
  float x = 0;
  float charWidth = 1;
  float layoutWidth = 0;
  std::shared_ptr<QTextLayout> layout;  // none on the monospaced fast path

  // The x of a position in units of the row's text.
  float xOfColumn(std::uint32_t position) const;
  // The position (units of the row's text) under an x coordinate.
  std::uint32_t columnAt(float x) const;
};

// What a notice badge (the banner over the rows, the LIVE or PAUSED badge in the corner) is painted
// with: the view's painter, its header font and the badge's background and text colours.
struct NoticeBadgePaint {
  QPainter& painter;
  const QFont& font;
  QColor background;
  QColor textColor;
};

// A badge's box: the text's width plus its paddings, at most the view's width less 16; right-aligned 8
// from the view's right edge, else centred; a line high plus 6.
QRectF noticeBadgeRect(float textWidth, float top, float viewWidth, float lineHeight, bool rightAligned);
// A rounded box with the accent bar at its left and the text clipped to it.
void drawNoticeBadge(const NoticeBadgePaint& paint, const QString& text, const QRectF& box,
                     const QColor& accent);

class LineRenderer {
 public:
  explicit LineRenderer(const RenderContext& context);

  // Paints one frame over the painter's whole `size` (DIPs).
  bool paintFrame(QPainter& painter, QSizeF size, const LineFrame& frame);
  RowGeometry rowGeometry(const VisibleRow& row, std::uint32_t firstColumn, float left, float right) const;

  double frameMicros() const { return frameMicros_; }
  // Where the last frame drew the caret, when it did.
  bool caretDrawn() const { return caretDrawn_; }
  // Whether the last frame laid out the caret's row, drawn or in the blink's hidden phase: caretX holds.
  bool caretLocated() const { return caretPending_; }
  float caretX() const { return caretX_; }
  // Where the last frame drew its status banner and badge over the rows (DIPs); empty without them.
  QRectF overlayArea() const { return overlays_; }
  // The strip across a view of this size (DIPs) where the corner badge stands, whatever its text: what
  // a change of the badge alone paints again.
  QRectF badgeBand(QSizeF size) const;
  const LayoutCache& rowLayouts() const { return rowLayouts_; }

 private:
  // What the rows, gutter and band of a frame are painted from, as the last frame had it; the caret,
  // message, banner and badge are painted over them at every frame.
  struct KeptRows {
    std::vector<VisibleRow> rows;
    std::vector<std::u16string> observationTimes;
    QSizeF size;
    qreal ratio = 0;
    std::uint64_t generation = 0;
    std::uint32_t firstColumn = 0;
    bool showLineNumbers = false;
    bool showObservationTime = false;
    float numberWidth = 0;
    float timeWidth = 0;
    float gutterWidth = 0;
    bool showBand = false;
    std::uint64_t bandFirstRow = 0;
    std::uint64_t bandLastRow = 0;
  };
  // The height of a row in DIPs; 16 until the metrics are known.
  float rowHeight() const { return context_.metrics.lineHeight > 0 ? context_.metrics.lineHeight : 16.0f; }
  // Whatever the kept rows were painted with besides the rows, the band and the gutter's times.
  bool sameSettings(const LineFrame& frame, QSizeF size, qreal ratio) const;
  bool sameRows(const LineFrame& frame, std::size_t count, QSizeF size, qreal ratio) const;
  bool keptRowLooksLike(std::size_t kept, const LineFrame& frame, std::size_t row) const;
  // How many rows the frame's rows moved up (down when negative) from the kept ones that fit the view
  // whole, when the rows that stay on screen look as they did; 0 otherwise.
  std::int64_t rowsMovedFromKept(const LineFrame& frame, std::size_t count, QSizeF size, qreal ratio) const;
  void keepRows(const LineFrame& frame, std::size_t count, QSizeF size, qreal ratio);
  // The background, gutter, band and rows; places the caret when its row is among them. Only the rows
  // `dirty` touches unless it is empty.
  void paintRows(QPainter& painter, float width, float height, const LineFrame& frame, std::size_t count,
                 const QRegion& dirty);
  // The kept rows again: copied from the image as far down as it holds them, painted below that.
  void paintFromKeptImage(QPainter& painter, QSizeF size, qreal ratio, const LineFrame& frame,
                          std::size_t count);
  // Moves the image's pixels by the rows moved and paints into it what they leave; false (nothing done)
  // when they do not move by whole pixels.
  bool moveKeptImage(std::int64_t moved, QSizeF size, qreal ratio, const LineFrame& frame, std::size_t count);
  void blitKeptImage(QPainter& painter, int lines);
  static QSize keptImagePixels(QSizeF size, qreal ratio);
  void makeKeptImage(QSize pixels, qreal ratio);
  // Whether the image has the view's size and all its memory is ready.
  bool keptImageReady(QSizeF size, qreal ratio) const;
  // Makes the image of the view's size, and a slice more of its memory ready.
  void warmKeptImage(QSizeF size, qreal ratio);
  // How many lines of pixels of the image, from its top, can hold rows now.
  int keptImageUsableLines(qreal ratio) const;
  // The caret, message, banner and badge over the rows.
  bool finishFrame(QPainter& painter, float width, float height, const LineFrame& frame,
                   const QElapsedTimer& timer);
  // Places the caret as painting its row would, without painting.
  void locateCaret(const LineFrame& frame, std::size_t count, float width);
  // The background, the gutter and its separator line from `top` to `bottom`.
  void fillBackground(QPainter& painter, float top, float bottom, float width, const LineFrame& frame);
  void paintGutterCell(QPainter& painter, const VisibleRow& row, std::size_t index, float y, bool bandRow,
                       const LineFrame& frame);
  void paintRow(QPainter& painter, const VisibleRow& row, float y, float left, float right,
                const LineFrame& frame, const std::uint32_t* caretColumn);
  float badgeHeight() const;
  // The top of the badge in the view's bottom right corner.
  float cornerBadgeTop(float height) const;
  // The banner (slot 0) or the badge (slot 1), measured again only when its text or the fonts changed;
  // not drawn where the frame repaints only rows away from it.
  void paintBadge(QPainter& painter, std::size_t slot, const std::u16string& text, float y, bool rightAligned,
                  int stripEntry, float width, const QRegion& dirty);
  // Draws a row whose every character has a glyph of the text font on the column grid; false (nothing
  // drawn) when one has none.
  bool paintGridRow(QPainter& painter, const VisibleRow& row, const RowGeometry& g, float y);
  // A gutter text right-aligned and centred in `rect`, from glyphs when the gutter font has them all.
  // `flags` are added to the alignment of the text layout that draws a text the font has no glyphs of.
  void paintGutterText(QPainter& painter, const QRectF& rect, std::u16string_view text, int flags);
  const QTextLayout* cachedRowLayout(const VisibleRow& row, std::uint32_t first, std::uint32_t count,
                                     float width);
  void addStyleFormats(const VisibleRow& row, std::uint32_t first, std::uint32_t count,
                       QTextLayout& layout) const;
  QColor styleColor(std::uint8_t style) const;

  struct BadgeLook {
    std::u16string text;
    std::uint64_t generation = 0;
    QString label;
    float textWidth = 0;
  };

  const RenderContext& context_;
  std::array<BadgeLook, 2> badges_;
  double frameMicros_ = 0;
  float caretX_ = 0;
  QRectF overlays_;
  bool caretPending_ = false;
  bool caretDrawn_ = false;
  LayoutCache rowLayouts_;
  std::u16string keyScratch_;
  GridGlyphs textGlyphs_;
  GridGlyphs gutterGlyphs_;
  std::vector<std::uint8_t> unitStyles_;
  std::u16string numberScratch_;
  KeptRows kept_;
  QImage keptImage_;               // kept from frame to frame at the view's size, its memory too
  qsizetype keptImageWarmed_ = 0;  // bytes of the image's memory touched so far
  int keptImagePaintedLines_ = 0;  // lines of pixels from the image's top that show the kept rows
};

// Whether a position is inside a character cluster (a low surrogate, after a zero width joiner, or on a
// mark of zero width): a caret or a row never starts there.
bool isInsideCluster(std::u16string_view text, std::size_t position);

}  // namespace qv
