/*
 * Looks up glyph indexes and advances for a fixed range of characters once per font generation,
 * then collects and draws runs of them. use() must come first, since covers(), width() and add()
 * read the tables it fills. A run goes from beginRun() through add() to drawRun(), which takes
 * Qt's glyph run only when the tiles did not draw it.
 */
#include "app/views/render/GridGlyphs.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

constexpr char16_t kSoftHyphen = 0x00AD;

// Units a text layout draws as nothing or as something other than the font's plain glyph.
bool drawnOnlyByLayout(char16_t unit) {
  return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == kSoftHyphen;
}

}  // namespace

void GridGlyphs::use(const QFont& font, std::uint64_t generation) {
  // Generation 0 is looked up on every call; the member also starts at 0, so a match there would
  // leave the tables empty.
  if (generation == generation_ && generation != 0) return;
  generation_ = generation;
  raw_ = QRawFont::fromFont(font);
  glyphs_.fill(0);
  advances_.fill(0);
  usable_ = raw_.isValid();
  const QFontMetricsF metrics(font);
  ascent_ = static_cast<float>(metrics.ascent());
  descent_ = static_cast<float>(metrics.descent());
  if (!usable_) return;
  std::array<QChar, kLastUnit + 1> units{};
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = QChar(static_cast<char16_t>(i));
  QList<quint32> glyphs =
      raw_.glyphIndexesForString(QString(units.data(), static_cast<qsizetype>(units.size())));
  if (glyphs.size() != static_cast<qsizetype>(units.size())) {
    usable_ = false;
    return;
  }
  const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The entry stays 0, which makes covers() refuse a text holding this unit.
    if (drawnOnlyByLayout(static_cast<char16_t>(i))) continue;
    glyphs_[i] = glyphs[static_cast<qsizetype>(i)];
    advances_[i] = static_cast<float>(advances[static_cast<qsizetype>(i)].x());
  }
  run_.setRawFont(raw_);
  tiles_.useWhenIdle(raw_);
}

bool GridGlyphs::covers(std::u16string_view text) const {
  if (!usable_) return false;
  for (const char16_t unit : text)
    if (glyphOf(unit) == 0) return false;
  return true;
}

float GridGlyphs::width(std::u16string_view text) const {
  float sum = 0;
  for (const char16_t unit : text) sum += advanceOf(unit);
  return sum;
}

void GridGlyphs::beginRun() {
  runGlyphs_.clear();
  runPositions_.clear();
}

void GridGlyphs::add(char16_t unit, float x) {
  // The caller passes each x, so a dropped space shifts no later glyph.
  if (unit == u' ') return;
  runGlyphs_.push_back(glyphOf(unit));
  runPositions_.emplace_back(x, 0);
}

void GridGlyphs::drawRun(QPainter& painter, QPointF origin) {
  if (runGlyphs_.empty() || tiles_.draw(painter, origin, runGlyphs_, runPositions_)) return;
  run_.setGlyphIndexes(QList<quint32>(runGlyphs_.begin(), runGlyphs_.end()));
  run_.setPositions(QList<QPointF>(runPositions_.begin(), runPositions_.end()));
  painter.drawGlyphRun(origin, run_);
}

}  // namespace qv
