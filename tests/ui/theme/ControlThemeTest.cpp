/*
 * Applies the theme to plain Qt widgets and checks the result in two ways: colours read from the
 * widget's palette, and pixels of a header grabbed as an image. currentTheme() is shared state, so
 * the tests switch it first and the fixture puts it back to light at 96 dpi.
 */
#include "ui/theme/ControlTheme.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

class ControlThemeTest : public ::testing::Test {
 protected:
  void TearDown() override { currentTheme().apply(false, 96); }
};

// Counts exact matches only; blended edge pixels of a glyph are not counted.
int pixelsOf(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
  return count;
}

// A list's header is painted by the theme's header painter in both themes: the header colour up to the
// right edge (also right of the last column), its border lines, and the sort glyph of the sorted column.
TEST_F(ControlThemeTest, ListHeaderPaintsInTheThemeColours) {
  for (const bool dark : {false, true}) {
    currentTheme().apply(dark, 96);
    const Theme& theme = currentTheme();
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    QTableView table;
    table.setModel(&model);
    table.resize(400, 120);
    // Leaves a part of the header without a column, where the pixels near the right edge are
    // taken.
    table.horizontalHeader()->setStretchLastSection(false);
    table.horizontalHeader()->setSortIndicatorShown(true);
    table.horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    applyControlTheme(theme, &table, ControlKind::ListView);
    EXPECT_EQ(table.palette().color(QPalette::Base), theme.list) << dark;
    EXPECT_EQ(table.palette().color(QPalette::Text), theme.listText) << dark;
    QHeaderView& header = *table.horizontalHeader();
    table.show();
    const QImage shot = header.grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, 2), theme.header) << dark;
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 1), theme.headerBorder) << dark;
    EXPECT_GT(pixelsOf(shot, theme.headerGlyph), 0) << dark;
  }
}

TEST_F(ControlThemeTest, NullControlIsIgnoredAndEditsTakeTheInputColour) {
  // The two null calls have no expectation: returning without a crash is the check.
  applyControlTheme(currentTheme(), nullptr, ControlKind::Edit);
  prepareDialog(nullptr, true);
  currentTheme().apply(true, 96);
  // A plain QWidget will do, as the kind passed in selects the colour, not the widget's class.
  QWidget edit;
  applyControlTheme(currentTheme(), &edit, ControlKind::Edit);
  EXPECT_EQ(edit.palette().color(QPalette::Base), currentTheme().input);
}

}  // namespace
}  // namespace qv::ui
