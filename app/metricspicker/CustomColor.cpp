#include "app/metricspicker/CustomColor.h"

#include <QColorDialog>

#include <algorithm>

#include "metrics/styles/SeriesColors.h"

namespace qv::app {

std::optional<std::uint32_t> chooseCustomColor(QWidget* owner, std::optional<std::uint32_t> current) {
  const auto palette = seriesPalette();
  // The dialog's custom colours start as the palette once per process and then keep the user's changes.
  static bool seeded = false;  // the window thread only
  if (!seeded) {
    const int count = std::min(QColorDialog::customCount(), static_cast<int>(palette.size()));
    for (int i = 0; i < count; ++i)
      QColorDialog::setCustomColor(i, QColor::fromRgb(palette[static_cast<std::size_t>(i)].color));
    seeded = true;
  }
  const std::uint32_t start = current.value_or(palette.front().color);
  QColorDialog dialog(QColor::fromRgb(start & 0xFFFFFFu), owner);
  dialog.setWindowTitle(QStringLiteral("Series Color"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return std::nullopt;
  return static_cast<std::uint32_t>(chosen.rgb()) & 0xFFFFFFu;
}

}  // namespace qv::app
