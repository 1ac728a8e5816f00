#include "app/views/render/GlyphTiles.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/base/CpuFeatures.h"

namespace qv {

namespace {

constexpr int kFractions = 64;  // Qt keeps glyph positions in 1/64 of a pixel
constexpr int kTilePadding = 4;
// Pixels blended at once by the widest blend; a tile's rows are padded to whole groups with no
// coverage, which leaves a pixel as it was.
constexpr int kGroup = 8;
// Glyphs whose look tells sub-pixel positions apart: curves and slants on both sides.
constexpr char16_t kSubPixelProbe[] = u"o";
// What the check draws both ways: characters of log lines, from origins a fraction of a pixel apart. Short,
// as each of its glyphs is rendered at four positions, work a first paint otherwise does only for the
// glyphs it shows; a tile made later checks its own ink.
constexpr char16_t kSample[] = u"2026-12-14T10:11:12.345Z ERROR [w-7] {\"q\":&%@}";
constexpr double kSampleOrigins[][2] = {{3.0, 14.0}, {5.3, 31.0}, {7.55, 48.5}, {9.8, 66.25}};
// Tiles made in one image are laid out in rows this wide; a glyph cell past this size is not a text
// glyph the view blends.
constexpr int kBatchWidth = 2048;
constexpr int kMostCellPixels = 512;
// A slot whose tile is being made in the current batch.
constexpr std::uint32_t kWantedSlot = 0xffffffffU;
// Glyphs completed a step: some 80 tiles, a quarter of a millisecond, which is as long as a key that
// comes meanwhile waits.
constexpr std::size_t kGlyphsCompletedAtOnce = 8;

inline std::uint32_t byteMultiply(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ffU) * a;
  t = (t + ((t >> 8) & 0xff00ffU) + 0x800080U) >> 8;
  t &= 0xff00ffU;
  x = ((x >> 8) & 0xff00ffU) * a;
  x = x + ((x >> 8) & 0xff00ffU) + 0x800080U;
  x &= 0xff00ff00U;
  return x | t;
}

// An opaque colour over pixels by their coverage, as Qt blends an 8-bit glyph mask: Qt's BYTE_MUL of the
// colour by the coverage plus the pixel's by what is left, one pixel at a time.
void blendPixels(std::uint32_t* pixels, const std::uint8_t* coverage, int from, int to,
                 std::uint32_t colour) {
  for (int i = from; i < to; ++i) {
    const std::uint32_t a = coverage[i];
    if (a == 0) continue;
    pixels[i] = a == 255 ? colour : byteMultiply(colour, a) + byteMultiply(pixels[i], 255 - a);
  }
}

#if defined(__x86_64__)
// The same arithmetic on sixteen 16-bit channels at once: eight pixels a step.
__attribute__((target("avx2"))) inline __m256i multiplyChannels(__m256i value, __m256i factor) {
  __m256i t = _mm256_mullo_epi16(value, factor);
  t = _mm256_add_epi16(t, _mm256_srli_epi16(t, 8));
  t = _mm256_add_epi16(t, _mm256_set1_epi16(0x80));
  return _mm256_srli_epi16(t, 8);
}

__attribute__((target("avx2"))) void blendBlitsWide(const std::vector<GlyphBlit>& blits, qsizetype lineStride,
                                                    std::uint32_t colour) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i solid = _mm256_set1_epi32(static_cast<int>(colour));
  const __m256i colourChannels = _mm256_unpacklo_epi8(solid, zero);
  const __m256i full = _mm256_set1_epi16(0xff);
  for (const GlyphBlit& blit : blits) {
    std::uint32_t* line = blit.pixels;
    const std::uint8_t* cover = blit.coverage;
    for (int row = 0; row < blit.rows; ++row, line += lineStride, cover += blit.coverageStride) {
      int i = 0;
      for (; i + 8 <= blit.width; i += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, cover + i, sizeof eight);
        if (eight == 0) continue;
        auto* at = reinterpret_cast<__m256i*>(line + i);
        if (eight == ~std::uint64_t{0}) {
          _mm256_storeu_si256(at, solid);
          continue;
        }
        // Each pixel's coverage in the four channels of the pixel, in the order the unpacks below spread
        // the pixels over the two halves of the register.
        __m256i alpha = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cover + i)));
        alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
        const __m256i alphaLow = _mm256_unpacklo_epi32(alpha, alpha);
        const __m256i alphaHigh = _mm256_unpackhi_epi32(alpha, alpha);
        const __m256i under = _mm256_loadu_si256(at);
        const __m256i low = _mm256_add_epi16(
            multiplyChannels(colourChannels, alphaLow),
            multiplyChannels(_mm256_unpacklo_epi8(under, zero), _mm256_sub_epi16(full, alphaLow)));
        const __m256i high = _mm256_add_epi16(
            multiplyChannels(colourChannels, alphaHigh),
            multiplyChannels(_mm256_unpackhi_epi8(under, zero), _mm256_sub_epi16(full, alphaHigh)));
        _mm256_storeu_si256(at, _mm256_packus_epi16(low, high));
      }
      // Most rows are whole groups: the call alone would cost a row of glyph as much again.
      if (i < blit.width) blendPixels(line, cover, i, blit.width, colour);
    }
  }
}
#endif

#if defined(__SSE2__)
inline __m128i multiplyChannels(__m128i value, __m128i factor) {
  __m128i t = _mm_mullo_epi16(value, factor);
  t = _mm_add_epi16(t, _mm_srli_epi16(t, 8));
  t = _mm_add_epi16(t, _mm_set1_epi16(0x80));
  return _mm_srli_epi16(t, 8);
}

void blendBlitsNarrow(const std::vector<GlyphBlit>& blits, qsizetype lineStride, std::uint32_t colour) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i solid = _mm_set1_epi32(static_cast<int>(colour));
  const __m128i colourChannels = _mm_unpacklo_epi8(solid, zero);
  const __m128i full = _mm_set1_epi16(0xff);
  for (const GlyphBlit& blit : blits) {
    std::uint32_t* line = blit.pixels;
    const std::uint8_t* cover = blit.coverage;
    for (int row = 0; row < blit.rows; ++row, line += lineStride, cover += blit.coverageStride) {
      int i = 0;
      for (; i + 4 <= blit.width; i += 4) {
        std::uint32_t four = 0;
        std::memcpy(&four, cover + i, sizeof four);
        if (four == 0) continue;
        auto* at = reinterpret_cast<__m128i*>(line + i);
        if (four == 0xffffffffU) {
          _mm_storeu_si128(at, solid);
          continue;
        }
        __m128i alpha = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
        alpha = _mm_unpacklo_epi16(alpha, alpha);
        const __m128i alphaLow = _mm_unpacklo_epi32(alpha, alpha);
        const __m128i alphaHigh = _mm_unpackhi_epi32(alpha, alpha);
        const __m128i under = _mm_loadu_si128(at);
        const __m128i low =
            _mm_add_epi16(multiplyChannels(colourChannels, alphaLow),
                          multiplyChannels(_mm_unpacklo_epi8(under, zero), _mm_sub_epi16(full, alphaLow)));
        const __m128i high =
            _mm_add_epi16(multiplyChannels(colourChannels, alphaHigh),
                          multiplyChannels(_mm_unpackhi_epi8(under, zero), _mm_sub_epi16(full, alphaHigh)));
        _mm_storeu_si128(at, _mm_packus_epi16(low, high));
      }
      if (i < blit.width) blendPixels(line, cover, i, blit.width, colour);
    }
  }
}
#endif

void blendBlits(const std::vector<GlyphBlit>& blits, qsizetype lineStride, std::uint32_t colour) {
#if defined(__x86_64__)
  if (cpuHasAvx2()) return blendBlitsWide(blits, lineStride, colour);
#endif
#if defined(__SSE2__)
  blendBlitsNarrow(blits, lineStride, colour);
#else
  for (const GlyphBlit& blit : blits)
    for (int row = 0; row < blit.rows; ++row)
      blendPixels(blit.pixels + row * lineStride, blit.coverage + row * blit.coverageStride, 0, blit.width,
                  colour);
#endif
}

}  // namespace

void GlyphTiles::start(const QRawFont& font) {
  ++asked_;
  font_ = font;
  tiles_.clear();
  slots_.clear();
  toComplete_.clear();
  completionAsked_ = false;
  usable_ = false;
}

void GlyphTiles::useWhenIdle(const QRawFont& font) {
  start(font);
  if (!idle_) idle_ = std::make_unique<QObject>();
  // Only the latest font is looked up: one asked for since supersedes it.
  QTimer::singleShot(0, idle_.get(), [this, font, asked = asked_] {
    if (asked == asked_) use(font);
  });
}

void GlyphTiles::use(const QRawFont& font) {
  start(font);
  if (!font_.isValid() || !findSubPixelClasses()) return;
  // Each class its own slot beside a glyph's others.
  const auto number = [](const std::array<std::uint8_t, 64>& classes, std::array<std::uint8_t, 64>& slots) {
    int count = 0;
    for (std::size_t i = 0; i < classes.size(); ++i)
      slots[i] = classes[i] == i ? static_cast<std::uint8_t>(count++) : slots[classes[i]];
    return count;
  };
  const int xSlots = number(xClass_, xSlot_);
  ySlots_ = static_cast<std::size_t>(number(yClass_, ySlot_));
  slotsPerGlyph_ = xSlots * static_cast<int>(ySlots_);
  usable_ = true;
  usable_ = drawsAsQt();
  if (!usable_) return;
  // The characters of most log text, made ahead before any frame shows them; start() left no tile and
  // nothing to complete.
  QString printable;
  for (char16_t unit = 0x21; unit < 0x7f; ++unit) printable += QChar(unit);
  for (const quint32 glyph : font_.glyphIndexesForString(printable))
    if (glyph != 0) toComplete_.push_back(glyph);
  if (!toComplete_.empty()) completeLater();
}

bool GlyphTiles::renderTiles(const std::vector<Wanted>& wanted, std::vector<Tile>& tiles) const {
  tiles.assign(wanted.size(), Tile{});
  if (wanted.empty()) return true;
  // Each glyph in a cell of its own, all cells the size of the largest, drawn by one painter (a painter
  // and an image for each glyph cost more than the glyph); a glyph is cut from its own box in its cell,
  // its bounds and the padding, as from an image of its own.
  std::vector<QPoint> origins(wanted.size());
  std::vector<QSize> boxes(wanted.size());
  int cellWidth = 1;
  int cellHeight = 1;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const QRectF bounds = font_.boundingRect(wanted[i].glyph);
    origins[i] = QPoint(kTilePadding + static_cast<int>(std::ceil(std::max(0.0, -bounds.left()))),
                        kTilePadding + static_cast<int>(std::ceil(std::max(0.0, -bounds.top()))));
    boxes[i] =
        QSize(origins[i].x() + static_cast<int>(std::ceil(std::max(0.0, bounds.right()))) + kTilePadding,
              origins[i].y() + static_cast<int>(std::ceil(std::max(0.0, bounds.bottom()))) + kTilePadding);
    cellWidth = std::max(cellWidth, boxes[i].width());
    cellHeight = std::max(cellHeight, boxes[i].height());
  }
  if (cellWidth > kMostCellPixels || cellHeight > kMostCellPixels) return false;
  const int columns = std::clamp(kBatchWidth / cellWidth, 1, static_cast<int>(wanted.size()));
  const int rows = (static_cast<int>(wanted.size()) + columns - 1) / columns;
  QImage image(columns * cellWidth, rows * cellHeight, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return false;
  image.fill(0);
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(static_cast<qsizetype>(wanted.size()));
  positions.reserve(static_cast<qsizetype>(wanted.size()));
  const auto cellOf = [&](std::size_t i) {
    const int index = static_cast<int>(i);
    return QPoint(index % columns * cellWidth, index / columns * cellHeight);
  };
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const QPoint cell = cellOf(i) + origins[i];
    glyphs.push_back(wanted[i].glyph);
    positions.push_back(QPointF(cell.x() + wanted[i].xFraction / double(kFractions),
                                cell.y() + wanted[i].yFraction / double(kFractions)));
  }
  {
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255));
    QGlyphRun run;
    run.setRawFont(font_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (!cutTile(image, QRect(cellOf(i), boxes[i]), origins[i], tiles[i])) return false;
  return true;
}

bool GlyphTiles::cutTile(const QImage& image, const QRect& box, QPoint origin, Tile& tile) {
  int left = box.width();
  int top = box.height();
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < box.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(box.top() + y)) + box.left();
    for (int x = 0; x < box.width(); ++x) {
      const QRgb pixel = line[x];
      if (pixel == 0) continue;
      const int alpha = qAlpha(pixel);
      if (qRed(pixel) != alpha || qGreen(pixel) != alpha || qBlue(pixel) != alpha) return false;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  tile = Tile{};
  if (right < 0) return true;
  // Ink on the edge may have been cut off: then the padding was too small to know the glyph.
  if (left == 0 || top == 0 || right == box.width() - 1 || bottom == box.height() - 1) return false;
  tile.left = left - origin.x();
  tile.top = top - origin.y();
  tile.width = right - left + 1;
  tile.height = bottom - top + 1;
  tile.stride = (tile.width + kGroup - 1) / kGroup * kGroup;
  tile.coverage.assign(static_cast<std::size_t>(tile.stride) * static_cast<std::size_t>(tile.height), 0);
  for (int y = 0; y < tile.height; ++y) {
    const auto* line =
        reinterpret_cast<const QRgb*>(image.constScanLine(box.top() + top + y)) + box.left() + left;
    std::uint8_t* cover =
        tile.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(tile.stride);
    for (int x = 0; x < tile.width; ++x) cover[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
  }
  return true;
}

bool GlyphTiles::findSubPixelClasses() {
  const QList<quint32> probe = font_.glyphIndexesForString(QString::fromUtf16(kSubPixelProbe));
  const quint32 glyph = probe.isEmpty() ? 0 : probe.front();
  // Every fraction across, then every fraction down, in one image.
  std::vector<Wanted> wanted;
  for (const bool across : {true, false})
    for (int fraction = 0; fraction < kFractions; ++fraction)
      wanted.push_back({glyph, across ? fraction : 0, across ? 0 : fraction, 0});
  std::vector<Tile> rendered;
  if (!renderTiles(wanted, rendered)) return false;
  for (const bool across : {true, false}) {
    const std::size_t first = across ? 0 : kFractions;
    auto& classes = across ? xClass_ : yClass_;
    for (int fraction = 0; fraction < kFractions; ++fraction) {
      const Tile& tile = rendered[first + static_cast<std::size_t>(fraction)];
      int match = 0;
      while (match < fraction) {
        const Tile& earlier = rendered[first + static_cast<std::size_t>(match)];
        if (classes[static_cast<std::size_t>(match)] == match && earlier.left == tile.left &&
            earlier.top == tile.top && earlier.width == tile.width && earlier.coverage == tile.coverage)
          break;
        ++match;
      }
      classes[static_cast<std::size_t>(fraction)] = static_cast<std::uint8_t>(match);
    }
  }
  return true;
}

bool GlyphTiles::makeTiles() {
  if (wanted_.empty()) return true;
  std::vector<Tile> rendered;
  if (!renderTiles(wanted_, rendered)) {
    // Qt's glyph could not be known here: from now on Qt draws this font.
    usable_ = false;
    return false;
  }
  for (std::size_t i = 0; i < wanted_.size(); ++i) {
    tiles_.push_back(std::move(rendered[i]));
    slots_[wanted_[i].slot] = static_cast<std::uint32_t>(tiles_.size());
  }
  wanted_.clear();
  return true;
}

bool GlyphTiles::draw(QPainter& painter, QPointF origin, std::span<const quint32> glyphs,
                      std::span<const QPointF> positions) {
  if (!usable_ || !painter.isActive()) return false;
  QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
  QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
      transform.dy() != std::floor(transform.dy()))
    return false;
  if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0 ||
      !painter.testRenderHint(QPainter::TextAntialiasing) ||
      painter.testRenderHint(QPainter::VerticalSubpixelPositioning))
    return false;
  const QPen& pen = painter.pen();
  if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
    return false;
  const std::uint32_t colour = pen.color().rgba();

  const int dx = static_cast<int>(transform.dx());
  const int dy = static_cast<int>(transform.dy());
  QRegion clip = engine->systemClip();
  clip = clip.isEmpty() ? QRegion(image->rect()) : clip & image->rect();
  if (painter.hasClipping()) clip &= painter.clipRegion().translated(dx, dy);
  if (clip.isEmpty()) return true;
  clipRects_.assign(clip.begin(), clip.end());

  // Every tile first, so that a glyph Qt must draw leaves the whole run to Qt; the missing ones are made
  // together.
  const std::size_t count = std::min(glyphs.size(), positions.size());
  placed_.clear();
  wanted_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    // Positions as Qt keeps them: in the device, truncated to 1/64 of a pixel.
    const QPointF at = origin + positions[i];
    const auto fixedX = static_cast<int>((at.x() + dx) * kFractions);
    const auto fixedY = static_cast<int>((at.y() + dy) * kFractions);
    const int xFraction = fixedX & (kFractions - 1);
    const int yFraction = fixedY & (kFractions - 1);
    const std::size_t slot = slotOf(glyphs[i], xFraction, yFraction);
    if (slot >= slots_.size()) slots_.resize(slot + 1 + static_cast<std::size_t>(slotsPerGlyph_) * 64, 0);
    if (slots_[slot] == 0) {
      if (!hasAnyTile(glyphs[i])) toComplete_.push_back(glyphs[i]);
      slots_[slot] = kWantedSlot;
      wanted_.push_back({glyphs[i], xClass_[static_cast<std::size_t>(xFraction)],
                         yClass_[static_cast<std::size_t>(yFraction)], slot});
    }
    placed_.push_back({slot, fixedX >> 6, fixedY >> 6});
  }
  if (!makeTiles()) return false;
  if (!toComplete_.empty()) completeLater();
  auto* bits = const_cast<uchar*>(image->constBits());
  const qsizetype stride = image->bytesPerLine();
  blits_.clear();
  for (Placed& glyph : placed_) {
    const Tile& tile = tiles_[slots_[glyph.slot] - 1];
    if (tile.width == 0) continue;
    glyph.x += tile.left;
    glyph.y += tile.top;
    const int inkRight = glyph.x + tile.width;  // one past, as the bottom below
    const int inkBottom = glyph.y + tile.height;
    for (const QRect& part : clipRects_) {
      const int left = std::max(glyph.x, part.left());
      const int top = std::max(glyph.y, part.top());
      const int right = std::min(inkRight, part.right() + 1);
      const int bottom = std::min(inkBottom, part.bottom() + 1);
      if (left >= right || top >= bottom) continue;
      // Whole groups of pixels where the padding still lies within the clip and the rows are not cut on
      // the left: the padding's pixels are left as they are.
      int width = right - left;
      const int padded = (width + kGroup - 1) / kGroup * kGroup;
      if (left == glyph.x && left + padded <= part.right() + 1) width = padded;
      auto* first = reinterpret_cast<std::uint32_t*>(bits + top * stride) + left;
      const std::uint8_t* cover =
          tile.coverage.data() +
          static_cast<std::size_t>(top - glyph.y) * static_cast<std::size_t>(tile.stride) +
          static_cast<std::size_t>(left - glyph.x);
      blits_.push_back({first, cover, width, bottom - top, tile.stride});
    }
  }
  blendBlits(blits_, stride / static_cast<qsizetype>(sizeof(std::uint32_t)), colour);
  return true;
}

bool GlyphTiles::hasAnyTile(quint32 glyph) const {
  const std::size_t first = static_cast<std::size_t>(glyph) * static_cast<std::size_t>(slotsPerGlyph_);
  if (first >= slots_.size()) return false;
  const std::size_t end = std::min(slots_.size(), first + static_cast<std::size_t>(slotsPerGlyph_));
  return std::any_of(slots_.begin() + static_cast<std::ptrdiff_t>(first),
                     slots_.begin() + static_cast<std::ptrdiff_t>(end),
                     [](std::uint32_t tile) { return tile != 0; });
}

void GlyphTiles::completeLater(int afterMs) {
  if (completionAsked_) return;
  completionAsked_ = true;
  if (!idle_) idle_ = std::make_unique<QObject>();
  QTimer::singleShot(afterMs, idle_.get(), [this, asked = asked_] {
    // Another font since: its own draws ask again.
    if (asked != asked_) return;
    completionAsked_ = false;
    // The next step as soon as the events that came meanwhile are handled: a key waits for one step at most.
    if (completeDrawnGlyphs(kGlyphsCompletedAtOnce)) completeLater(0);
  });
}

bool GlyphTiles::completeDrawnGlyphs(std::size_t mostGlyphs) {
  if (!usable_) {
    toComplete_.clear();
    return false;
  }
  // The first fraction of each class is the one draw() makes a class's tile at.
  std::vector<Wanted> wanted;
  for (std::size_t taken = 0; taken < mostGlyphs && !toComplete_.empty(); ++taken) {
    const quint32 glyph = toComplete_.back();
    toComplete_.pop_back();
    for (int x = 0; x < kFractions; ++x) {
      if (xClass_[static_cast<std::size_t>(x)] != x) continue;
      for (int y = 0; y < kFractions; ++y) {
        if (yClass_[static_cast<std::size_t>(y)] != y) continue;
        const std::size_t slot = slotOf(glyph, x, y);
        if (slot >= slots_.size()) slots_.resize(slot + 1 + static_cast<std::size_t>(slotsPerGlyph_) * 64, 0);
        if (slots_[slot] != 0) continue;
        slots_[slot] = kWantedSlot;
        wanted.push_back({glyph, x, y, slot});
      }
    }
  }
  std::vector<Tile> rendered;
  if (!renderTiles(wanted, rendered)) {
    // Left for draw() to make where it needs them, and to judge there: this is only work ahead.
    for (const Wanted& tile : wanted) slots_[tile.slot] = 0;
    toComplete_.clear();
    return false;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    tiles_.push_back(std::move(rendered[i]));
    slots_[wanted[i].slot] = static_cast<std::uint32_t>(tiles_.size());
  }
  return !toComplete_.empty();
}

bool GlyphTiles::drawsAsQt() {
  const QList<quint32> glyphs = font_.glyphIndexesForString(QString::fromUtf16(kSample));
  const QList<QPointF> advances = font_.advancesForGlyphIndexes(glyphs);
  QList<QPointF> positions;
  double x = 0;
  for (const QPointF& advance : advances) {
    positions.push_back(QPointF(x, 0));
    x += advance.x();
  }
  QGlyphRun run;
  run.setRawFont(font_);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  const int width = static_cast<int>(std::ceil(x)) + 24;
  const int height = 84;
  QImage byQt(width, height, QImage::Format_RGB32);
  QImage byTiles(width, height, QImage::Format_RGB32);
  byQt.fill(QColor(40, 90, 160));
  byTiles.fill(QColor(40, 90, 160));
  QPainter qtPainter(&byQt);
  QPainter tilePainter(&byTiles);
  for (QPainter* painter : {&qtPainter, &tilePainter}) {
    painter->setPen(QColor(250, 200, 30));
    // A clip with a fractional edge across the text, as the view clips a row.
    painter->setClipRect(QRectF(8.4, 0, width - 20.7, height));
  }
  bool drawn = true;
  for (const auto& origin : kSampleOrigins) {
    const QPointF at(origin[0], origin[1]);
    qtPainter.drawGlyphRun(at, run);
    drawn = drawn && draw(tilePainter, at, glyphs, positions);
  }
  qtPainter.end();
  tilePainter.end();
  return drawn && usable_ && byQt == byTiles;
}

}  // namespace qv
