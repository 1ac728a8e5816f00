#include "ui/fonts/ViewFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/base/QtText.h"

namespace qv {

bool ViewFonts::hasFontFamily(std::u16string_view name) {
  return !name.empty() && QFontDatabase::hasFamily(ui::toQString(name));
}

}  // namespace qv

namespace qv::ui {
namespace {

constexpr std::array<std::u16string_view, 3> kFallbackFamilies{u"DejaVu Sans Mono", u"Liberation Mono",
                                                               u"Courier New"};
constexpr float kDipsPerPoint = 96.0f / 72.0f;
constexpr float kGutterFontScale = 0.92f;
constexpr float kHeaderScale = 0.9f;
constexpr float kMinHeaderDips = 9.0f;
constexpr float kMinLineSpacing = 0.8f;
constexpr float kMaxLineSpacing = 3.0f;
constexpr std::u16string_view kDigitSample = u"0000000000";
constexpr std::u16string_view kCjkSample = u"中文日本";
constexpr std::u16string_view kEmojiSample = u"\U0001F600\U0001F680";
constexpr int kFallbackCells = 2;

// Qt sizes fonts in points at the logical 96 dpi, so a size in DIPs is that many points × 72 / 96.
QFont viewFont(const QString& family, float dips, QFont::Weight weight) {
  QFont font(family);
  font.setPointSizeF(dips / kDipsPerPoint);
  font.setWeight(weight);
  font.setStyleHint(QFont::TypeWriter);
  font.setKerning(false);
  return font;
}

QString desktopFixedFamily() {
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace

std::u16string chooseViewFontFamily(std::u16string_view requested, const FamilyProbe& installed) {
  if (!requested.empty() && installed(requested)) return std::u16string(requested);
  const std::u16string desktop = fromQString(desktopFixedFamily());
  if (!desktop.empty() && installed(desktop)) return desktop;
  for (std::u16string_view family : kFallbackFamilies)
    if (installed(family)) return std::u16string(family);
  return std::u16string(requested);
}

Status createViewFonts(ViewFonts& context, std::u16string_view family, float points, float lineSpacing) {
  const std::u16string chosen = chooseViewFontFamily(family, &ViewFonts::hasFontFamily);
  const float clamped = std::clamp(points, kMinViewFontPoints, kMaxViewFontPoints);
  const float size = clamped * kDipsPerPoint;
  const QString qFamily = toQString(chosen);

  TextFormat text{viewFont(qFamily, size, QFont::Normal)};
  TextFormat gutter{viewFont(qFamily, size * kGutterFontScale, QFont::Normal), Qt::AlignRight};
  QFont header = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  header.setPointSizeF(std::max(size * kHeaderScale, kMinHeaderDips) / kDipsPerPoint);
  header.setWeight(QFont::DemiBold);

  const QFontMetricsF fm(text.font);
  ViewMetrics metrics;
  metrics.charWidth = static_cast<float>(fm.horizontalAdvance(toQString(kDigitSample)) / kDigitSample.size());
  const auto natural = static_cast<float>(fm.height());
  // A font that measures to nothing would divide every column computation by zero.
  if (!(metrics.charWidth > 0) || !(natural > 0))
    return makeError(ErrorKind::Unsupported, "createViewFonts: the font cannot be measured");
  metrics.lineHeight = std::ceil(std::clamp(lineSpacing, kMinLineSpacing, kMaxLineSpacing) * natural);
  metrics.baseline = (metrics.lineHeight - natural) * 0.5f + static_cast<float>(fm.ascent());
  metrics.cjkCells =
      static_cast<std::uint8_t>(measureGlyphCells(text.font, metrics.charWidth, kCjkSample, 4));
  metrics.emojiCells =
      static_cast<std::uint8_t>(measureGlyphCells(text.font, metrics.charWidth, kEmojiSample, 2));

  for (TextFormat* format : {&text, &gutter}) {
    format->lineHeight = metrics.lineHeight;
    format->baseline = metrics.baseline;
  }
  context.textFormat = std::move(text);
  context.gutterFormat = std::move(gutter);
  context.headerFormat = TextFormat{header};
  context.metrics = metrics;
  context.fontFamily = chosen;
  context.fontSize = clamped;
  ++context.styleGeneration;
  return ok();
}

int measureGlyphCells(const QFont& font, float charWidth, std::u16string_view sample, int characters) {
  if (!(charWidth > 0) || characters <= 0) return kFallbackCells;
  // Four UTF-16 units: four ideographs, or two emoji as surrogate pairs.
  const std::u16string_view measured = sample.substr(0, 4);
  const qreal width = QFontMetricsF(font).horizontalAdvance(toQString(measured));
  if (!(width > 0)) return kFallbackCells;
  const double cells = std::ceil(width / characters / charWidth - 0.05);
  return static_cast<int>(std::clamp(cells, 1.0, 4.0));
}

}  // namespace qv::ui
