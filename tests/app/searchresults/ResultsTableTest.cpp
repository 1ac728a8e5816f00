#include "app/searchresults/ResultsTable.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include "support/window/PaintRegions.h"
#include "support/window/ScreenImage.h"

namespace qv::app {
namespace {

// The current row moving down the list repaints the rows it left and reached, not the column header;
// the screen shows what a paint of the whole list shows, also once the list scrolls.
TEST(ResultsTableTest, MovingTheCurrentRowLeavesTheHeaderAndTheScreenShowsTheWholeList) {
  QStandardItemModel model(40, 3);
  for (int row = 0; row < model.rowCount(); ++row) {
    model.setItem(row, 0, new QStandardItem(QStringLiteral("app.log")));
    model.setItem(row, 1, new QStandardItem(QString::number(row * 10 + 1)));
    model.setItem(row, 2,
                  new QStandardItem(QStringLiteral("order %1 served in %2 ms").arg(row).arg(row * 7)));
  }
  ResultsTable table;
  table.setModel(&model);
  table.resize(500, 160);
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  table.setFocus();
  table.setCurrentIndex(model.index(0, 0));
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  test::PaintRegions headerPaints;
  table.horizontalHeader()->viewport()->installEventFilter(&headerPaints);

  for (int move = 0; move < 12; ++move) {
    QTest::keyClick(&table, Qt::Key_Down);
    for (int round = 0; round < 3; ++round) QApplication::processEvents();
    EXPECT_TRUE(headerPaints.regions.empty()) << move;
    EXPECT_EQ(test::shownOnScreen(table), test::paintedWhole(table)) << move;
    headerPaints.regions.clear();  // the full paint painted the header too
  }
  EXPECT_EQ(table.currentIndex().row(), 12);
  EXPECT_GT(table.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace qv::app
