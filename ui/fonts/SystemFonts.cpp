#include "ui/fonts/SystemFonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <array>

#include "ui/base/DpiScale.h"

namespace qv::ui {
namespace {

constexpr int kPointsPerInch = 72;
constexpr int kMonoPoints = 9;
constexpr int kIconPoints = 10;
constexpr int kIconSmallPoints = 7;
constexpr std::array<const char*, 2> kIconFaces{"Segoe Fluent Icons", "Segoe MDL2 Assets"};

int pointsToPixels(double points, std::uint32_t dpi) {
  return static_cast<int>(points * static_cast<double>(dpi) / kPointsPerInch + 0.5);
}

QFont sizedFont(const QString& family, int points, std::uint32_t dpi) {
  QFont font(family);
  font.setPixelSize(mulDiv(points, static_cast<int>(dpi), kPointsPerInch));
  font.setHintingPreference(QFont::PreferDefaultHinting);
  return font;
}

}  // namespace

QFont createMessageFont(std::uint32_t dpi, double heightFactor) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // The desktop gives its font in points (at 96 dpi logical) or, rarely, in pixels.
  const int pixels = font.pointSizeF() > 0
                         ? pointsToPixels(font.pointSizeF(), dpi)
                         : mulDiv(font.pixelSize(), static_cast<int>(dpi), static_cast<int>(kBaseDpi));
  font.setPixelSize(std::max(1, static_cast<int>(pixels * heightFactor)));
  return font;
}

QFont createMonoFont(std::uint32_t dpi) {
  return sizedFont(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), kMonoPoints, dpi);
}

IconFonts createIconFonts(std::uint32_t dpi) {
  for (const char* face : kIconFaces) {
    QFont regular = sizedFont(QString::fromLatin1(face), kIconPoints, dpi);
    if (!fontFaceInstalled(regular)) continue;
    return IconFonts{true, regular, sizedFont(QString::fromLatin1(face), kIconSmallPoints, dpi)};
  }
  return IconFonts{};
}

bool fontFaceInstalled(const QFont& font) {
  return QFontInfo(font).family().compare(font.family(), Qt::CaseInsensitive) == 0;
}

}  // namespace qv::ui
