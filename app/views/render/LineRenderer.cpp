/*
 * Paints a frame of text rows with their gutter, highlights and styles, and keeps an image of the
 * rows so that a repeated or scrolled frame can be copied instead of painted. paintFrame chooses
 * between painting directly, copying the image and moving its pixels first. kept_ describes the
 * rows of the last frame, keptImagePaintedLines_ says how many image lines show them, and
 * keptImageWarmed_ how many bytes of the image are ready for use. finishFrame then draws the
 * caret, message and badges on top, so the image holds none of them.
 */
#include "app/views/render/LineRenderer.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/text/find/CharClass.h"
#include "formats/record/DisplayColumns.h"
#include "ui/base/QtText.h"

namespace qv {

namespace {

// Equal to GridGlyphs::kLastUnit: the rows rowGeometry leaves without a layout for their
// characters stay inside the range of the glyph table.
constexpr char16_t kFastPathLimit = 0x02FF;
constexpr std::uint32_t kMaxClusterSteps = 8;
constexpr float kTextGap = 2;  // DIPs between the gutter and the text
constexpr float kMessageInset = 24;
constexpr float kBannerTop = 8;
constexpr float kBadgeBottomGap = 14;
constexpr float kBadgeRightGap = 8;
// The text box gives up kBadgeTextLeft and kBadgeTextRight, 12 + 4 = 16 of these 22, so an uncut
// badge leaves its text 6 DIPs more than the measured width.
constexpr float kBadgeExtraWidth = 22;  // the text's width plus its paddings and accent bar
constexpr float kBadgeSideMargin = 16;  // a badge is at most the view's width less this
constexpr float kBadgeExtraHeight = 6;
constexpr float kBadgeRadius = 6;
constexpr float kBadgeBarLeft = 4;
constexpr float kBadgeBarRight = 7;
constexpr float kBadgeBarInset = 5;
constexpr float kBadgeTextLeft = 12;
constexpr float kBadgeTextTop = 3;
constexpr float kBadgeTextRight = 4;
constexpr float kUnlimitedWidth = 1e7f;
constexpr char16_t kZeroWidthJoiner = 0x200D;
constexpr int kMaxStyle = 15;  // entry 17 + 16 is the palette's empty entry
// Fresh memory of the image of kept rows is touched this much per frame before the image is used: a
// frame that took all of it at once (8 MB at 1920 x 1080) would wait for two thousand page faults.
constexpr qsizetype kKeptImageWarmBytes = 131'072;

std::unique_ptr<QTextLayout> makeLayout(std::u16string_view text, const QFont& font) {
  auto layout = std::make_unique<QTextLayout>(ui::toQString(text), font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  return layout;
}

void finishLayout(QTextLayout& layout, float width) {
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
}

// Splits the whole part of the width into two units, low half first, because one unit holds only
// 16 bits. 800.6 becomes 800 and 0; 70000 becomes 4464 and 1. A negative width counts as 0, which
// keeps the conversion to unsigned defined.
void appendWidth(std::u16string& key, float width) {
  const auto bits = static_cast<std::uint32_t>(std::max(0.0f, width));
  key.push_back(static_cast<char16_t>(bits & 0xFFFF));
  key.push_back(static_cast<char16_t>(bits >> 16));
}

}  // namespace

// Tells whether a cut before this position would split what is shown as one character: a surrogate
// pair, a sequence held by a zero width joiner, or a base and its mark of no width. The low
// surrogate test comes first, so the decoding below does not start in the middle of a pair. The
// end of the text is no cluster.
bool isInsideCluster(std::u16string_view text, std::size_t position) {
  if (position >= text.size()) return false;
  if (isLowSurrogate(text[position])) return true;
  if (position > 0 && text[position - 1] == kZeroWidthJoiner) return true;
  const CodePointAt at = codePointAt(text, position);
  return at.codePoint >= 0x0300 && displayColumns(at.codePoint, 0x0202) == 0;
}

// Positions count units of the row's text, not columns of the view. With x = 100, charWidth = 8,
// firstChar = 10, count = 20 and no layout, position 12 gives 116, and position 35 gives 300: 160
// for the text and five cells past its end. A position before firstChar lands left of x, so
// callers clamp or clip it.
float RowGeometry::xOfColumn(std::uint32_t position) const {
  if (position < firstChar) return x - static_cast<float>(firstChar - position) * charWidth;
  const std::uint32_t inside = position - firstChar;
  if (layout && inside <= count) {
    const QTextLine line = layout->lineAt(0);
    if (line.isValid()) return x + static_cast<float>(line.cursorToX(static_cast<int>(inside)));
  }
  if (inside <= count) return x + static_cast<float>(inside) * charWidth;
  const float width = layout ? layoutWidth : static_cast<float>(count) * charWidth;
  return x + width + static_cast<float>(inside - count) * charWidth;
}

// Goes the other way from xOfColumn and picks the nearest boundary between characters: with cells
// 8 wide, an offset of 11 gives one character and 12 gives two. Left of the text it answers
// firstChar. Right of it the cells go on, so the result can lie beyond the row's text, and a
// caller that indexes with it must check.
std::uint32_t RowGeometry::columnAt(float px) const {
  const float dx = px - x;
  if (dx <= 0) return firstChar;
  const float width = layout ? layoutWidth : static_cast<float>(count) * charWidth;
  if (dx >= width)
    return firstChar + count + static_cast<std::uint32_t>(std::lround((dx - width) / charWidth));
  if (layout) {
    const QTextLine line = layout->lineAt(0);
    if (line.isValid())
      return firstChar + static_cast<std::uint32_t>(line.xToCursor(dx, QTextLine::CursorBetweenCharacters));
  }
  return firstChar + static_cast<std::uint32_t>(std::lround(dx / charWidth));
}

LineRenderer::LineRenderer(const RenderContext& context) : context_(context) {}

QColor LineRenderer::styleColor(std::uint8_t style) const {
  if (style == 0 || style > kMaxStyle) return context_.color(kViewText);
  return context_.color(kFirstTokenEntry + style);
}

// Finds which units of the row are in view and where the first one stands. With firstColumn 10, a
// row starting at column 4 begins at its unit 6; with firstColumn 4, a row starting at column 10
// begins six cells right of the left edge. Without a layout in the result, each unit takes one
// cell; with one, positions come from the layout.
RowGeometry LineRenderer::rowGeometry(const VisibleRow& row, std::uint32_t firstColumn, float left,
                                      float right) const {
  RowGeometry g;
  g.charWidth = context_.metrics.charWidth > 0 ? context_.metrics.charWidth : 8.0f;
  g.firstChar = firstColumn > row.startColumn ? firstColumn - row.startColumn : 0;
  g.x = left;
  if (row.startColumn > firstColumn) g.x += static_cast<float>(row.startColumn - firstColumn) * g.charWidth;
  const auto length = static_cast<std::uint32_t>(row.text.size());
  // The row ends left of the view. firstChar may be past the text here, so paintRow tests it
  // before it cuts the text.
  if (g.firstChar >= length) return g;
  std::uint32_t back = 0;
  // Scrolling can put the left edge inside a cluster, and a layout that began there would show a
  // loose mark or half a pair. The start goes back to the cluster's beginning, at most
  // kMaxClusterSteps units, so a long chain of marks costs no long walk.
  if (row.startColumn < firstColumn) {
    while (back < kMaxClusterSteps && g.firstChar > 0 && isInsideCluster(row.text, g.firstChar)) {
      --g.firstChar;
      ++back;
    }
  }
  // The lower bound of 1 keeps a view narrower than its gutter from turning a negative width into
  // a huge unsigned count. At 805 DIPs and cells of 8 this is 100, and the count becomes 102 plus
  // the steps back, which covers the cell cut by the right edge.
  const auto visible = static_cast<std::uint32_t>(std::max(1.0f, (right - left) / g.charWidth));
  g.count = std::min(back + visible + 2, length - g.firstChar);
  const auto first = row.text.begin() + g.firstChar;
  // A step back always brings a unit above the limit into this range, so the early return never
  // needs the shift of x made below.
  if (std::all_of(first, first + g.count, [](char16_t unit) { return unit <= kFastPathLimit; })) return g;

  // Units that take no cell of their own, such as marks and surrogate halves, mean that more units
  // fit in the view than cells. For 100 cells up to 816 units are laid out, which still bounds the
  // work for a very long row.
  g.count = std::min(8 * visible + 16, length - g.firstChar);
  auto layout =
      makeLayout(std::u16string_view(row.text).substr(g.firstChar, g.count), context_.textFormat.font);
  addStyleFormats(row, g.firstChar, g.count, *layout);
  finishLayout(*layout, kUnlimitedWidth);
  const QTextLine line = layout->lineAt(0);
  // Without a line there is nothing to measure, so the row falls back to one cell per unit, and
  // its count returns to what those cells can show.
  if (!line.isValid()) {
    g.count = std::min(visible + 2, length - g.firstChar);
    return g;
  }
  g.layoutWidth = static_cast<float>(line.horizontalAdvance());
  // The layout starts the steps back early. Moving x left by their width puts the unit at the
  // scroll position on the left edge, and the clip set in paintRows hides what sticks out.
  if (back > 0) g.x -= static_cast<float>(line.cursorToX(static_cast<int>(back)));
  g.layout = std::shared_ptr<QTextLayout>(layout.release());
  return g;
}

// Cuts each span to the units laid out and counts from their start, as the layout knows only this
// part of the row. With first = 10 and count = 20, a span from 5 to 15 becomes start 0, length 5.
// The end of a span is exclusive, so one that ends at 10 is left out.
void LineRenderer::addStyleFormats(const VisibleRow& row, std::uint32_t first, std::uint32_t count,
                                   QTextLayout& layout) const {
  QList<QTextLayout::FormatRange> ranges;
  for (const StyleSpan& span : row.styles) {
    const auto style = static_cast<std::uint8_t>(span.style);
    if (style == 0 || span.end <= first || span.start >= first + count) continue;
    QTextLayout::FormatRange range;
    range.start = static_cast<int>(std::max(span.start, first) - first);
    range.length = static_cast<int>(std::min(span.end, first + count) - first) - range.start;
    range.format.setForeground(styleColor(style));
    ranges.push_back(range);
  }
  layout.setFormats(ranges);
}

// The key is the text in view followed by its styles at offsets counted from first, so equal text
// with equal styles shares a layout whichever row it is in. The font is not in the key: paintRows
// hands the generation to the cache, which empties itself when that changes. A style that affects
// the drawing must be in both the key and addStyleFormats, or a layout with old colours is found.
const QTextLayout* LineRenderer::cachedRowLayout(const VisibleRow& row, std::uint32_t first,
                                                 std::uint32_t count, float width) {
  keyScratch_.assign(row.text, first, count);
  keyScratch_.push_back(u'\x01');
  for (const StyleSpan& span : row.styles) {
    const auto style = static_cast<std::uint8_t>(span.style);
    if (style == 0 || span.end <= first || span.start >= first + count) continue;
    keyScratch_.push_back(static_cast<char16_t>(std::max(span.start, first) - first + 1));
    keyScratch_.push_back(static_cast<char16_t>(std::min(span.end, first + count) - first + 1));
    keyScratch_.push_back(static_cast<char16_t>(style + 1));
  }
  keyScratch_.push_back(u'\x02');
  appendWidth(keyScratch_, width);
  if (const QTextLayout* found = rowLayouts_.find(keyScratch_)) return found;
  auto layout = makeLayout(std::u16string_view(row.text).substr(first, count), context_.textFormat.font);
  addStyleFormats(row, first, count, *layout);
  finishLayout(*layout, kUnlimitedWidth);
  return rowLayouts_.add(keyScratch_, std::move(layout));
}

void LineRenderer::paintRow(QPainter& painter, const VisibleRow& row, float y, float left, float right,
                            const LineFrame& frame, const std::uint32_t* caretColumn) {
  const RowGeometry g = rowGeometry(row, frame.firstColumn, left, right);
  const float height = context_.metrics.lineHeight;
  // Only the place is noted here. finishFrame draws the caret once all rows are done, so no later
  // row or background covers it. A caret before the first unit in view is left out.
  if (caretColumn != nullptr && *caretColumn >= g.firstChar) {
    caretX_ = g.xOfColumn(*caretColumn);
    caretPending_ = true;
  }
  for (const HighlightSpan& span : row.highlights) {
    if (span.end <= g.firstChar || g.xOfColumn(span.start) >= right) continue;
    const float x0 = g.xOfColumn(std::max(span.start, g.firstChar));
    const float x1 = std::min(g.xOfColumn(span.end), right);
    // Kind 0 is the selection; kinds 1 to 5 take entries 8 to 12, so kind 3 gives 8 + 3 - 1 = 10.
    // A higher kind shares the entry of kind 5 instead of running into the badge entries after it.
    const int entry =
        span.kind == 0 ? kPaletteSelection : kPaletteFirstHighlight + std::min<int>(span.kind, 5) - 1;
    painter.fillRect(QRectF(x0, y, x1 - x0, height), context_.color(entry));
  }
  // Tested after the highlights, because a selection can reach past the text or cover an empty
  // row.
  if (g.firstChar >= row.text.size() || g.count == 0) return;
  if (!g.layout && paintGridRow(painter, row, g, y)) return;
  const QTextLayout* layout = g.layout ? g.layout.get() : cachedRowLayout(row, g.firstChar, g.count, right);
  // A layout is drawn from the top of its line, while the rows are placed by baseline. Taking the
  // ascent off puts both ways of painting on the same baseline: with baseline 14 and ascent 12 the
  // layout starts 2 DIPs below y.
  const float ascent = static_cast<float>(QFontMetricsF(context_.textFormat.font).ascent());
  painter.setPen(context_.color(kViewText));
  layout->draw(&painter, QPointF(g.x, y + context_.metrics.baseline - ascent));
}

// Paints the row as one glyph run per stretch of equal style. It returns false before it has
// painted anything, so paintRow can hand the whole row to a layout without drawing text twice. The
// glyph table has to be brought up to date before covers() is asked.
bool LineRenderer::paintGridRow(QPainter& painter, const VisibleRow& row, const RowGeometry& g, float y) {
  textGlyphs_.use(context_.textFormat.font, context_.generation());
  const std::u16string_view text = std::u16string_view(row.text).substr(g.firstChar, g.count);
  if (!textGlyphs_.covers(text)) return false;
  // Each unit's style, later spans over earlier ones as a layout's formats are; style 0 sets nothing.
  unitStyles_.assign(text.size(), 0);
  for (const StyleSpan& span : row.styles) {
    const auto style = static_cast<std::uint8_t>(span.style);
    if (style == 0 || span.end <= g.firstChar || span.start >= g.firstChar + g.count) continue;
    const std::uint32_t from = std::max(span.start, g.firstChar) - g.firstChar;
    const std::uint32_t to = std::min(span.end, g.firstChar + g.count) - g.firstChar;
    std::fill(unitStyles_.begin() + from, unitStyles_.begin() + to, style);
  }
  const QPointF origin(g.x, y + context_.metrics.baseline);
  // The inner loop moves i on by at least one, since the unit at i has the style just read. Styles
  // 2, 2, 0, 5 make three runs. Positions count from the start of the text in view, not of the
  // run, so every run is drawn from the same origin.
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t style = unitStyles_[i];
    textGlyphs_.beginRun();
    for (; i < text.size() && unitStyles_[i] == style; ++i)
      textGlyphs_.add(text[i], static_cast<float>(i) * g.charWidth);
    painter.setPen(styleColor(style));
    textGlyphs_.drawRun(painter, origin);
  }
  return true;
}

// Draws the text against the right edge of the rectangle in the pen the caller has set. The flags
// matter only to the drawText path, as the glyph path does not clip to the rectangle.
void LineRenderer::paintGutterText(QPainter& painter, const QRectF& rect, std::u16string_view text,
                                   int flags) {
  const QFont& font = context_.gutterFormat.font;
  gutterGlyphs_.use(font, context_.generation());
  // The continuation arrow U+21AA lies above the glyph table's last unit, so it takes this path
  // with every font.
  if (!gutterGlyphs_.covers(text)) {
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | flags, ui::toQString(text));
    return;
  }
  // Where a text layout centred in the rectangle puts the baseline.
  const float top =
      static_cast<float>(rect.top()) +
      (static_cast<float>(rect.height()) - gutterGlyphs_.ascent() - gutterGlyphs_.descent()) / 2;
  // The run starts at the right edge less the summed advances: a right edge of 60 and a width of
  // 24 give 36. The loop below adds the advance of a space too, though the run holds no glyph for
  // it, so the last character still ends at the edge.
  const float x = static_cast<float>(rect.right()) - gutterGlyphs_.width(text);
  gutterGlyphs_.beginRun();
  float at = 0;
  for (const char16_t unit : text) {
    gutterGlyphs_.add(unit, at);
    at += gutterGlyphs_.advanceOf(unit);
  }
  gutterGlyphs_.drawRun(painter, QPointF(x, top + gutterGlyphs_.ascent()));
}

void LineRenderer::paintGutterCell(QPainter& painter, const VisibleRow& row, std::size_t index, float y,
                                   bool bandRow, const LineFrame& frame) {
  const float height = context_.metrics.lineHeight;
  if (frame.showLineNumbers) {
    int entry = bandRow ? kViewText : kPaletteGutterText;
    // A continuation row shows the arrow whether or not its line number is known, so this case has
    // to come first.
    if (row.continuation) {
      numberScratch_ = u"\u21AA";
      entry = kViewEmptyMessage;
    } else if (!row.lineNumberKnown) {
      numberScratch_ = u"\u00B7";
      entry = kViewEmptyMessage;
    } else {
      numberScratch_.clear();
      std::uint64_t value = row.lineNumber;
      // The digits come out last one first, 407 as 7, 0, 4, and are reversed afterwards. The test
      // stands at the end so that the value 0 still gives one digit.
      do {
        numberScratch_.push_back(static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
      } while (value != 0);
      std::reverse(numberScratch_.begin(), numberScratch_.end());
    }
    painter.setPen(context_.color(entry));
    paintGutterText(painter, QRectF(0, y, frame.numberWidth, height), numberScratch_, 0);
  }
  if (frame.showObservationTime && index < frame.observationTimes.size() &&
      !frame.observationTimes[index].empty()) {
    painter.setPen(context_.color(kPaletteGutterText));
    paintGutterText(painter, QRectF(frame.numberWidth, y, frame.timeWidth, height),
                    frame.observationTimes[index], Qt::TextDontClip);
  }
}

float LineRenderer::badgeHeight() const {
  return rowHeight() + kBadgeExtraHeight;
}

// For a height of 600 and rows of 18 the badge starts at 568 and, being 24 high, ends 8 DIPs above
// the bottom. In a very low view it stops at kBannerTop instead of leaving through the top.
float LineRenderer::cornerBadgeTop(float height) const {
  return std::max(height - rowHeight() - kBadgeBottomGap, kBannerTop);
}

QRectF LineRenderer::badgeBand(QSizeF size) const {
  return QRectF(0, cornerBadgeTop(static_cast<float>(size.height())), size.width(), badgeHeight());
}

// With a text of 100 in a view of 400 the badge is 122 wide and starts at 270 when right aligned,
// or at 139 when centred. In a view of 100 it is cut to 84 and starts at 8 either way. A view of
// 16 or less gives width 0, which drawNoticeBadge does not draw.
QRectF noticeBadgeRect(float textWidth, float top, float viewWidth, float lineHeight, bool rightAligned) {
  // A long text is cut rather than run off a narrow view's left edge.
  const float width = std::max(0.0f, std::min(textWidth + kBadgeExtraWidth, viewWidth - kBadgeSideMargin));
  const float left = rightAligned ? viewWidth - kBadgeRightGap - width : (viewWidth - width) / 2;
  return QRectF(left, top, width, lineHeight + kBadgeExtraHeight);
}

void drawNoticeBadge(const NoticeBadgePaint& paint, const QString& text, const QRectF& box,
                     const QColor& accent) {
  if (text.isEmpty() || box.width() <= 0) return;
  QPainter& painter = paint.painter;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(paint.background);
  painter.drawRoundedRect(box, kBadgeRadius, kBadgeRadius);
  painter.fillRect(QRectF(QPointF(box.left() + kBadgeBarLeft, box.top() + kBadgeBarInset),
                          QPointF(box.left() + kBadgeBarRight, box.bottom() - kBadgeBarInset)),
                   accent);
  const QRectF textBox(QPointF(box.left() + kBadgeTextLeft, box.top() + kBadgeTextTop),
                       QPointF(box.right() - kBadgeTextRight, box.bottom()));
  // A badge cut by a narrow view can be shorter than its text. The clip ends the text inside the
  // box, and it narrows the clip already set, so a partial frame stays within its region.
  painter.setClipRect(textBox, Qt::IntersectClip);
  painter.setFont(paint.font);
  painter.setPen(paint.textColor);
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
  painter.restore();
}

// Each slot remembers its label and measured width, so a text that stays the same is converted and
// measured again only when the generation changes. Two badges that shared a slot would measure
// anew on every frame.
void LineRenderer::paintBadge(QPainter& painter, std::size_t slot, const std::u16string& text, float y,
                              bool rightAligned, int stripEntry, float width, const QRegion& dirty) {
  if (text.empty()) return;
  BadgeLook& look = badges_.at(slot);
  if (look.text != text || look.generation != context_.generation() || look.label.isEmpty()) {
    const QFontMetricsF fm(context_.headerFormat.font);
    look.text = text;
    look.generation = context_.generation();
    look.label = ui::toQString(text);
    look.textWidth = static_cast<float>(fm.horizontalAdvance(look.label));
  }
  const QRectF box = noticeBadgeRect(look.textWidth, y, width, rowHeight(), rightAligned);
  // Added before the test against the dirty region: a badge that is left alone is still on screen,
  // and overlays_ has to include it.
  overlays_ = overlays_.united(box);
  // The painter is clipped to the rows a partial frame repaints: a badge away from them is left as it is.
  if (!dirty.isEmpty() && !dirty.intersects(box.toAlignedRect())) return;
  drawNoticeBadge(
      {painter, context_.headerFormat.font, context_.color(kPaletteBadge), context_.color(kPaletteBadgeText)},
      look.label, box, context_.color(stripEntry));
}

// Compares what places or colours all rows alike. After a change here no pixel of the image can be
// used again, not even for a row with the same text. The band is left out because moveKeptImage
// can repaint just the rows it changed.
bool LineRenderer::sameSettings(const LineFrame& frame, QSizeF size, qreal ratio) const {
  const KeptRows& k = kept_;
  return k.size == size && k.ratio == ratio && k.generation == context_.generation() &&
         k.firstColumn == frame.firstColumn && k.showLineNumbers == frame.showLineNumbers &&
         k.showObservationTime == frame.showObservationTime && k.numberWidth == frame.numberWidth &&
         k.timeWidth == frame.timeWidth && k.gutterWidth == frame.gutterWidth;
}

// The band's rows count only while a band is shown, so a hidden band that moves does not discard
// the image. The row counts are compared before the loop, which indexes both lists. The caret, the
// message and the badges are not looked at, since they are drawn over the rows.
bool LineRenderer::sameRows(const LineFrame& frame, std::size_t count, QSizeF size, qreal ratio) const {
  const KeptRows& k = kept_;
  if (!sameSettings(frame, size, ratio) || k.showBand != frame.showBand ||
      (frame.showBand && (k.bandFirstRow != frame.bandFirstRow || k.bandLastRow != frame.bandLastRow)) ||
      k.rows.size() != count || k.observationTimes != frame.observationTimes) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!k.rows[i].looksLike((*frame.rows)[i])) return false;
  }
  return true;
}

// A row without an entry in the list of times counts as having an empty one, so both lists may be
// shorter than their rows.
bool LineRenderer::keptRowLooksLike(std::size_t kept, const LineFrame& frame, std::size_t row) const {
  const KeptRows& k = kept_;
  const std::u16string none;
  const std::u16string& keptTime = kept < k.observationTimes.size() ? k.observationTimes[kept] : none;
  const std::u16string& time = row < frame.observationTimes.size() ? frame.observationTimes[row] : none;
  return k.rows[kept].looksLike((*frame.rows)[row]) && keptTime == time;
}

// Answers by how many rows the view has scrolled since the kept frame: positive when it moved down
// the text, negative when up, 0 when the image cannot follow. If rows 10 to 49 were kept and the
// frame starts with 13, the result is 3; if it starts with 7, it is -3.
std::int64_t LineRenderer::rowsMovedFromKept(const LineFrame& frame, std::size_t count, QSizeF size,
                                             qreal ratio) const {
  const KeptRows& k = kept_;
  if (count == 0 || k.rows.empty() || !sameSettings(frame, size, ratio)) return 0;
  const float rowHeight = this->rowHeight();
  const auto whole = static_cast<std::size_t>(static_cast<float>(size.height()) / rowHeight);
  // Only rows the image holds whole can move; a row cut by its bottom is painted again.
  const std::size_t keptWhole = std::min(k.rows.size(), whole);
  // Checks every row the two frames would share after the move. Callers pass first indexes no
  // greater than the limits, so the subtractions do not wrap, and an overlap of no rows is no
  // move.
  const auto moves = [&](std::size_t keptFirst, std::size_t rowFirst) {
    const std::size_t stay = std::min(keptWhole - keptFirst, count - rowFirst);
    for (std::size_t i = 0; i < stay; ++i) {
      if (!keptRowLooksLike(keptFirst + i, frame, rowFirst + i)) return false;
    }
    return stay > 0;
  };
  const VisibleRow& top = (*frame.rows)[0];
  const VisibleRow& keptTop = k.rows[0];
  // The start of the line and of the row within it pick the candidates cheaply; only a match there
  // is worth comparing all shared rows. The result stays below keptWhole, which moveKeptImage
  // relies on when it subtracts it.
  for (std::size_t moved = 1; moved < keptWhole; ++moved) {
    const VisibleRow& kept = k.rows[moved];
    if (kept.lineStart == top.lineStart && kept.startChar == top.startChar && moves(moved, 0))
      return static_cast<std::int64_t>(moved);
  }
  for (std::size_t moved = 1; moved < count; ++moved) {
    const VisibleRow& row = (*frame.rows)[moved];
    if (row.lineStart == keptTop.lineStart && row.startChar == keptTop.startChar && moves(0, moved))
      return -static_cast<std::int64_t>(moved);
  }
  return 0;
}

void LineRenderer::keepRows(const LineFrame& frame, std::size_t count, QSizeF size, qreal ratio) {
  KeptRows& k = kept_;
  // Assigned row by row, so the kept rows' storage is reused.
  k.rows.resize(count);
  for (std::size_t i = 0; i < count; ++i) k.rows[i] = (*frame.rows)[i];
  k.observationTimes = frame.observationTimes;
  k.size = size;
  k.ratio = ratio;
  k.generation = context_.generation();
  k.firstColumn = frame.firstColumn;
  k.showLineNumbers = frame.showLineNumbers;
  k.showObservationTime = frame.showObservationTime;
  k.numberWidth = frame.numberWidth;
  k.timeWidth = frame.timeWidth;
  k.gutterWidth = frame.gutterWidth;
  k.showBand = frame.showBand;
  k.bandFirstRow = frame.bandFirstRow;
  k.bandLastRow = frame.bandLastRow;
}

// Paints the rows that meet the dirty region, or all when it is empty. A partial frame still fills
// the background of the whole view, so the painter must already be clipped to that region;
// otherwise the rows skipped below would be wiped. It serves the view and the kept image alike,
// with the same coordinates in DIPs.
void LineRenderer::paintRows(QPainter& painter, float width, float height, const LineFrame& frame,
                             std::size_t count, const QRegion& dirty) {
  const float rowHeight = this->rowHeight();
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const double rowPixels = static_cast<double>(rowHeight) * ratio;
  // A whole frame of rows on whole pixels gets its background row by row, just before each row's text:
  // the text is then blended onto pixels still in the cache, not onto a view's worth filled before it.
  // The rows share no pixel, so each pixel is painted in the same order as with one fill of the view.
  const bool byRows = dirty.isEmpty() && rowPixels == std::floor(rowPixels);
  float filledTo = 0;
  if (!byRows) {
    fillBackground(painter, 0, height, width, frame);
    filledTo = height;
  }
  // A partial frame lays out only some rows: it does not age the layouts of the rows it leaves alone.
  if (dirty.isEmpty()) rowLayouts_.beginFrame(context_.generation());

  const float left = frame.gutterWidth > 0 ? frame.gutterWidth + kTextGap : kTextGap;
  for (std::size_t i = 0; i < count; ++i) {
    const float y = static_cast<float>(i) * rowHeight;
    if (y > height) break;
    if (byRows) {
      filledTo = std::min(y + rowHeight, height);
      fillBackground(painter, y, filledTo, width, frame);
    }
    // The top is cut to a whole number, so the height gets one more to still reach the bottom. A
    // row from 37.5 to 56 is tested as 37 to 57.
    if (!dirty.isEmpty() &&
        !dirty.intersects(QRect(0, static_cast<int>(y), static_cast<int>(std::ceil(width)),
                                static_cast<int>(std::ceil(rowHeight)) + 1)))
      continue;
    const VisibleRow& row = (*frame.rows)[i];
    const bool bandRow = frame.showBand && i >= frame.bandFirstRow && i <= frame.bandLastRow;
    // The band covers the gutter too, so it goes over the background and under the number, and the
    // highlights and text come after it.
    if (bandRow) painter.fillRect(QRectF(0, y, width, rowHeight), context_.color(kViewMarkedBand));
    if (frame.gutterWidth > 0) paintGutterCell(painter, row, i, y, bandRow, frame);
    std::uint32_t caretColumn = 0;
    const bool caretHere = frame.caretInFrame && i == frame.caretRow &&
                           frame.caretColumn >= frame.firstColumn && frame.caretColumn >= row.startColumn;
    // The caret is counted in the line, paintRow in the row's text: caret column 85 in a wrapped
    // row that starts at 80 is position 5. The tests above keep this subtraction from wrapping.
    if (caretHere) caretColumn = frame.caretColumn - row.startColumn;
    painter.save();
    // Within the clip of the caller: a band of an image of the rows is painted with its rows.
    painter.setClipRect(QRectF(left, y, width - left, rowHeight), Qt::IntersectClip);
    paintRow(painter, row, y, left, width, frame, caretHere ? &caretColumn : nullptr);
    painter.restore();
  }
  // Rows filled one by one can end above the bottom of the view, and with no rows nothing has been
  // filled yet. After a single fill filledTo is already the height.
  if (filledTo < height) fillBackground(painter, filledTo, height, width, frame);
}

void LineRenderer::fillBackground(QPainter& painter, float top, float bottom, float width,
                                  const LineFrame& frame) {
  painter.fillRect(QRectF(0, top, width, bottom - top), context_.color(kViewBackground));
  if (frame.gutterWidth > 0) {
    // The separator stands half a character before the gutter's end. A gutter of 60 with
    // characters of 8 is filled up to 56, has its line from 56 to 57, and the text begins at 62.
    const float edge = frame.gutterWidth - context_.metrics.charWidth / 2;
    painter.fillRect(QRectF(0, top, edge, bottom - top), context_.color(kViewGutter));
    painter.fillRect(QRectF(edge, top, 1, bottom - top), context_.color(kViewGutterSeparator));
  }
}

// Rows copied from the image do not pass through paintRow, so the caret's place is worked out here
// with the same geometry. It reads the view's height from kept_, which must hold this frame's size
// by then. A caret outside the rows in view leaves caretPending_ as it was.
void LineRenderer::locateCaret(const LineFrame& frame, std::size_t count, float width) {
  const float rowHeight = this->rowHeight();
  if (!frame.caretInFrame || frame.caretRow >= count) return;
  if (static_cast<float>(frame.caretRow) * rowHeight > static_cast<float>(kept_.size.height())) return;
  const VisibleRow& row = (*frame.rows)[frame.caretRow];
  if (frame.caretColumn < frame.firstColumn || frame.caretColumn < row.startColumn) return;
  const std::uint32_t caretColumn = frame.caretColumn - row.startColumn;
  const float left = frame.gutterWidth > 0 ? frame.gutterWidth + kTextGap : kTextGap;
  const RowGeometry g = rowGeometry(row, frame.firstColumn, left, width);
  if (caretColumn >= g.firstChar) {
    caretX_ = g.xOfColumn(caretColumn);
    caretPending_ = true;
  }
}

// Returns false, with the caret and overlay state of the frame before, when the view has no area.
// Otherwise the state is reset first, because each way of painting the rows below only ever sets
// it.
bool LineRenderer::paintFrame(QPainter& painter, QSizeF size, const LineFrame& frame) {
  if (size.width() <= 0 || size.height() <= 0) return false;
  QElapsedTimer timer;
  timer.start();
  const auto width = static_cast<float>(size.width());
  const auto height = static_cast<float>(size.height());
  caretPending_ = false;
  caretDrawn_ = false;
  overlays_ = QRectF();
  const std::size_t count = frame.rows != nullptr ? std::min(frame.count, frame.rows->size()) : 0;
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // An image of the rows shows them as painting them would only over an opaque background.
  const bool opaque = context_.color(kViewBackground).alpha() == 255;
  // The usual case for a blinking or moving caret or a changed badge: the rows are the same, so
  // kept_ already describes them and needs no keepRows.
  if (opaque && sameRows(frame, count, size, ratio)) {
    paintFromKeptImage(painter, size, ratio, frame, count);
  } else if (const std::int64_t moved =
                 opaque && frame.dirty.isEmpty() ? rowsMovedFromKept(frame, count, size, ratio) : 0;
             moved != 0) {
    // The view scrolls by rows: the image follows them from the frame it holds whole, is painted whole
    // when it is ready, and is made ready while it is not.
    if (keptImagePaintedLines_ > 0 && keptImagePaintedLines_ == keptImage_.height() &&
        moveKeptImage(moved, size, ratio, frame, count)) {
      blitKeptImage(painter, keptImage_.height());
    } else {
      // The image shows other rows than this frame, so none of its lines may count as painted. Its
      // memory stays ready, and paintFromKeptImage can fill it again from the top.
      keptImagePaintedLines_ = 0;
      if (keptImageReady(size, ratio)) {
        paintFromKeptImage(painter, size, ratio, frame, count);
      } else {
        // A part of the image would be painted again at the next move: the rows are painted directly.
        paintRows(painter, width, height, frame, count, frame.dirty);
        warmKeptImage(size, ratio);
      }
      keepRows(frame, count, size, ratio);
    }
  } else {
    // New rows are painted directly and only described in kept_. The image is filled when a later
    // frame finds the same rows, so content that changes on every frame does not pay for painting
    // it as well.
    keptImagePaintedLines_ = 0;
    paintRows(painter, width, height, frame, count, frame.dirty);
    keepRows(frame, count, size, ratio);
  }
  return finishFrame(painter, width, height, frame, timer);
}

// Brings the image up to date as far as it can be used, copies that part and paints the rest
// directly. It expects keptImagePaintedLines_ to be 0 unless the image already shows these rows.
void LineRenderer::paintFromKeptImage(QPainter& painter, QSizeF size, qreal ratio, const LineFrame& frame,
                                      std::size_t count) {
  const auto width = static_cast<float>(size.width());
  const auto height = static_cast<float>(size.height());
  const QSize pixels = keptImagePixels(size, ratio);
  if (keptImage_.size() != pixels) makeKeptImage(pixels, ratio);
  // The image stands for the rows as far down as its memory is ready; below that they are painted as
  // before while the rest of the memory is made ready a slice per frame.
  const int usable = keptImageUsableLines(ratio);
  if (keptImagePaintedLines_ < usable) {
    // The image stands for every row, also where this frame repaints only some.
    QPainter imagePainter(&keptImage_);
    // Only the lines that became usable since the last frame are painted. At a ratio of 2, with
    // 100 lines painted and 164 usable, the strip starts at 50 DIPs and is 32 high. The clip
    // protects the lines above it, as paintRows fills the whole background.
    const QRectF strip(0, keptImagePaintedLines_ / ratio, width, (usable - keptImagePaintedLines_) / ratio);
    imagePainter.setClipRect(strip);
    paintRows(imagePainter, width, height, frame, count, QRegion(strip.toAlignedRect()));
    keptImagePaintedLines_ = usable;
  }
  locateCaret(frame, count, width);
  blitKeptImage(painter, keptImagePaintedLines_);
  if (keptImagePaintedLines_ < pixels.height()) {
    const QRectF rest(0, keptImagePaintedLines_ / ratio, width, height - keptImagePaintedLines_ / ratio);
    QRegion restRows(rest.toAlignedRect());
    // Below the image a partial frame repaints only its own part; the rows outside it are still
    // right on screen.
    if (!frame.dirty.isEmpty()) restRows &= frame.dirty;
    if (!restRows.isEmpty()) {
      painter.save();
      painter.setClipRect(rest, Qt::IntersectClip);
      paintRows(painter, width, height, frame, count, restRows);
      painter.restore();
    }
  }
  warmKeptImage(size, ratio);
}

QSize LineRenderer::keptImagePixels(QSizeF size, qreal ratio) {
  return QSize(static_cast<int>(std::ceil(size.width() * ratio)),
               static_cast<int>(std::ceil(size.height() * ratio)));
}

void LineRenderer::makeKeptImage(QSize pixels, qreal ratio) {
  // Opaque rows in the window's own pixel layout: the blit is then a copy of lines, where an image with an
  // alpha channel is blended span by span (and handed out to Qt's thread pool in pieces).
  keptImage_ = QImage(pixels, QImage::Format_RGB32);
  // With the ratio set, a painter on the image takes the same DIP coordinates as one on the view.
  // The new memory has no defined content, so both counters start again at 0.
  keptImage_.setDevicePixelRatio(ratio);
  keptImageWarmed_ = 0;
  keptImagePaintedLines_ = 0;
}

// The size has to match as well: an image not yet made has 0 bytes and would pass the second test
// alone.
bool LineRenderer::keptImageReady(QSizeF size, qreal ratio) const {
  return keptImage_.size() == keptImagePixels(size, ratio) && keptImageWarmed_ >= keptImage_.sizeInBytes();
}

// Makes one more slice of the image's memory ready, and the image itself if the size changed. 1920
// x 1080 pixels of 4 bytes are 8,294,400 bytes, which takes 64 calls, the last with a shorter
// slice. Painted lines all lie before keptImageWarmed_, so the zeros do not reach them.
void LineRenderer::warmKeptImage(QSizeF size, qreal ratio) {
  const QSize pixels = keptImagePixels(size, ratio);
  if (keptImage_.size() != pixels) makeKeptImage(pixels, ratio);
  if (keptImageWarmed_ >= keptImage_.sizeInBytes()) return;
  const qsizetype slice = std::min(kKeptImageWarmBytes, keptImage_.sizeInBytes() - keptImageWarmed_);
  std::memset(keptImage_.bits() + keptImageWarmed_, 0, static_cast<std::size_t>(slice));
  keptImageWarmed_ += slice;
}

// Shifts the image's pixels by whole rows and repaints only what the shift leaves wrong. It needs
// an image painted to its last line, and a move found by rowsMovedFromKept for the same frame.
// When it returns false no pixel has been touched.
bool LineRenderer::moveKeptImage(std::int64_t moved, QSizeF size, qreal ratio, const LineFrame& frame,
                                 std::size_t count) {
  const float rowHeight = this->rowHeight();
  const auto rows = static_cast<std::size_t>(std::abs(moved));
  // Rows of 18 DIPs at a ratio of 1.25 are 22.5 pixels high: one row cannot be moved, but two make
  // 45 lines and can.
  const double shift = static_cast<double>(rows) * rowHeight * ratio;
  // Pixels move by whole lines only: rows of a fractional height are painted again.
  if (shift != std::floor(shift) || shift >= keptImage_.height()) return false;
  const auto lines = static_cast<qsizetype>(shift);
  const qsizetype lineBytes = keptImage_.bytesPerLine();
  const qsizetype kept = (keptImage_.height() - lines) * lineBytes;
  uchar* bits = keptImage_.bits();
  // The view moving down the text moves its pixels up. Source and target overlap unless the shift
  // is at least half the image, which is why this is memmove and not memcpy.
  if (moved > 0)
    std::memmove(bits, bits + lines * lineBytes, static_cast<std::size_t>(kept));
  else
    std::memmove(bits + lines * lineBytes, bits, static_cast<std::size_t>(kept));

  // What the moved pixels do not show: the rows that came in, a row the image held only in part, and the
  // rows whose band changed.
  const auto width = static_cast<float>(size.width());
  const auto height = static_cast<float>(size.height());
  const auto rowRect = [&](std::size_t first, std::size_t end) {
    return QRectF(0, static_cast<float>(first) * rowHeight, width,
                  static_cast<float>(end - first) * rowHeight)
        .toAlignedRect();
  };
  const auto whole = static_cast<std::size_t>(height / rowHeight);
  const std::size_t keptWhole = std::min(kept_.rows.size(), whole);
  // Rows first to end of the new frame are the ones the moved pixels show. With 30 whole rows
  // kept, 31 in the frame and a move of 3, these are rows 0 to 26, and everything from row 27 down
  // is repainted. With a move of -3 they are rows 3 to 30, and rows 0 to 2 are repainted.
  const std::size_t first = moved > 0 ? 0 : rows;
  const std::size_t end = std::min(count, moved > 0 ? keptWhole - rows : keptWhole + rows);
  QRegion repaint;
  if (first > 0) repaint += rowRect(0, first);
  repaint += QRectF(0, static_cast<float>(end) * rowHeight, width, height).toAlignedRect();
  const auto bandHas = [](bool shown, std::uint64_t bandFirst, std::uint64_t bandLast, std::uint64_t row) {
    return shown && row >= bandFirst && row <= bandLast;
  };
  for (std::size_t i = first; i < end; ++i) {
    // The row of the kept frame whose pixels are now at i. A band that moved along with its text
    // is equal on both sides and costs no repaint. When the move is negative, i starts at rows, so
    // the difference does not wrap.
    const std::uint64_t keptRow = moved > 0 ? i + rows : i - rows;
    if (bandHas(kept_.showBand, kept_.bandFirstRow, kept_.bandLastRow, keptRow) !=
        bandHas(frame.showBand, frame.bandFirstRow, frame.bandLastRow, i))
      repaint += rowRect(i, i + 1);
  }
  {
    // The braces end this painter before the caller copies from the image.
    QPainter imagePainter(&keptImage_);
    imagePainter.setClipRegion(repaint);
    paintRows(imagePainter, width, height, frame, count, repaint);
  }
  // Must follow the band comparison, which needs the kept frame's band, and come before
  // locateCaret, which reads the kept size.
  keepRows(frame, count, size, ratio);
  locateCaret(frame, count, width);
  return true;
}

void LineRenderer::blitKeptImage(QPainter& painter, int lines) {
  if (lines <= 0) return;
  // The image is opaque: copied, not blended.
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // The source rectangle counts the image's pixels, not DIPs, so lines is passed without dividing
  // by the ratio.
  painter.drawImage(QPointF(0, 0), keptImage_, QRectF(0, 0, keptImage_.width(), lines));
  painter.restore();
}

// Turns the bytes made ready into full lines, rounded down to whole DIPs so that the strip's edge
// falls between pixels. At 7680 bytes a line the first slice holds 17 lines, of which 16 are
// usable at a ratio of 2.
int LineRenderer::keptImageUsableLines(qreal ratio) const {
  if (keptImageWarmed_ >= keptImage_.sizeInBytes()) return keptImage_.height();
  // At a fractional ratio a band of whole pixels is no band of whole DIPs: the image waits until it is
  // ready whole.
  const auto step = static_cast<int>(ratio);
  if (step < 1 || static_cast<qreal>(step) != ratio) return 0;
  const auto lines = static_cast<int>(keptImageWarmed_ / keptImage_.bytesPerLine());
  return lines / step * step;
}

// Draws what lies over the rows, so it has to run after them in every way of painting. Badges come
// last and cover the caret and the message where they meet.
bool LineRenderer::finishFrame(QPainter& painter, float width, float height, const LineFrame& frame,
                               const QElapsedTimer& timer) {
  const float rowHeight = this->rowHeight();
  // A caret in its hidden phase has a place but is not drawn, and caretDrawn_ then stays false.
  // One scrolled past the right edge is left out too.
  if (caretPending_ && frame.caretVisible && caretX_ < width) {
    // Place and width are rounded so that the caret does not blur over two columns at a ratio of
    // 1. A width of 0.4 would round to nothing, hence the lower bound of 1.
    const float caretWidth = std::max(std::round(frame.caretWidth), 1.0f);
    painter.fillRect(
        QRectF(std::round(caretX_), static_cast<float>(frame.caretRow) * rowHeight, caretWidth, rowHeight),
        context_.color(kViewText));
    caretDrawn_ = true;
  }
  if (!frame.message.empty()) {
    painter.setFont(context_.headerFormat.font);
    painter.setPen(context_.color(kViewEmptyMessage));
    painter.drawText(
        QRectF(kMessageInset, kMessageInset, width - 2 * kMessageInset, height - 2 * kMessageInset),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ui::toQString(frame.message));
  }
  // With one row to keep clear and rows of 18 the banner starts at 8 + 18 = 26. The two calls use
  // slots 0 and 1, so neither overwrites the other's measured label.
  paintBadge(painter, 0, frame.statusText, kBannerTop + static_cast<float>(frame.statusBelowRows) * rowHeight,
             false, kPaletteBanner, width, frame.dirty);
  paintBadge(painter, 1, frame.badgeText, cornerBadgeTop(height), true,
             frame.live ? kPaletteLive : kPalettePaused, width, frame.dirty);
  frameMicros_ = static_cast<double>(timer.nsecsElapsed()) / 1'000.0;
  return true;
}

}  // namespace qv
