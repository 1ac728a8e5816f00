#include "app/searchresults/ResultsTable.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

#include "app/searchresults/ResultsItemPainter.h"
#include "app/searchresults/ResultsModel.h"
#include "support/window/PaintRegions.h"
#include "support/window/ScreenImage.h"

namespace qv::app {
namespace {

// Every row of the model a hit in one file, each with its own text.
void fillResults(QStandardItemModel& model) {
  for (int row = 0; row < model.rowCount(); ++row) {
    model.setItem(row, 0, new QStandardItem(QStringLiteral("app.log")));
    model.setItem(row, 1, new QStandardItem(QString::number(row * 10 + 1)));
    model.setItem(row, 2,
                  new QStandardItem(QStringLiteral("order %1 served in %2 ms").arg(row).arg(row * 7)));
  }
}

// Shows the list over the model, focused, its first row current and the events of that taken.
bool showWithFirstRowCurrent(ResultsTable& table, QStandardItemModel& model) {
  table.setModel(&model);
  table.resize(500, 160);
  table.show();
  if (!QTest::qWaitForWindowExposed(&table)) return false;
  table.setFocus();
  table.setCurrentIndex(model.index(0, 0));
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  return true;
}

// The current row moving down the list repaints the rows it left and reached, not the column header;
// the screen shows what a paint of the whole list shows, also once the list scrolls.
TEST(ResultsTableTest, MovingTheCurrentRowLeavesTheHeaderAndTheScreenShowsTheWholeList) {
  QStandardItemModel model(40, 3);
  fillResults(model);
  ResultsTable table;
  ASSERT_TRUE(showWithFirstRowCurrent(table, model));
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

// Over thousands of rows a move of the current row scrolls the list by less than the slider's pixel: the
// scroll bar is painted only when its slider moves, and the screen, bar included, shows what a paint of
// the whole list shows after every move, a jump to either end and a page.
TEST(ResultsTableTest, TheScrollBarIsPaintedWhenItsSliderMoves) {
  QStandardItemModel model(3000, 3);
  fillResults(model);
  ResultsTable table;
  ASSERT_TRUE(showWithFirstRowCurrent(table, model));
  QScrollBar& bar = *table.verticalScrollBar();
  test::PaintRegions barPaints;
  bar.installEventFilter(&barPaints);

  const auto settle = [] {
    for (int round = 0; round < 3; ++round) QApplication::processEvents();
  };
  // A grab of the whole list paints the bar too: only the paints after a key count.
  std::size_t movePaints = 0;
  for (int move = 0; move < 40; ++move) {
    QTest::keyClick(&table, Qt::Key_Down);
    settle();
    movePaints += barPaints.regions.size();
    EXPECT_EQ(test::shownOnScreen(table), test::paintedWhole(table)) << move;
    barPaints.regions.clear();
  }
  ASSERT_GT(bar.value(), 10);
  EXPECT_LT(movePaints, static_cast<std::size_t>(bar.value()) / 2);

  // Ctrl with Home and End goes to the first and the last row.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> jumps[] = {{Qt::Key_End, Qt::ControlModifier},
                                                             {Qt::Key_Home, Qt::ControlModifier},
                                                             {Qt::Key_PageDown, Qt::NoModifier},
                                                             {Qt::Key_End, Qt::ControlModifier},
                                                             {Qt::Key_PageUp, Qt::NoModifier}};
  for (const auto& [key, modifiers] : jumps) {
    const int before = bar.value();
    QTest::keyClick(&table, key, modifiers);
    settle();
    EXPECT_NE(bar.value(), before) << key;
    // A page is less than the slider's pixel too; an end is not.
    if (key == Qt::Key_Home || key == Qt::Key_End) {
      EXPECT_FALSE(barPaints.regions.empty()) << key;
    }
    EXPECT_EQ(test::shownOnScreen(table), test::paintedWhole(table)) << key;
    barPaints.regions.clear();
  }
}

// An idle list lays out the rows just past the shown ones: the row a move down brings in is painted from
// what was kept, and the screen shows what a paint with nothing kept shows.
TEST(ResultsTableTest, AnIdleListLaysOutTheRowsNextToTheShownOnes) {
  QStandardItemModel model(40, 3);
  fillResults(model);
  ResultsTable table;
  table.setModel(&model);
  table.resize(500, 160);
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  table.setFocus();
  auto* painter = dynamic_cast<ResultsItemPainter*>(table.itemDelegate());
  ASSERT_NE(painter, nullptr);
  const int shownRows = table.rowAt(table.viewport()->height() - 1) + 1;
  ASSERT_GT(shownRows, 1);
  ASSERT_LT(shownRows, model.rowCount());
  // The shown rows, whole or cut, then two below them; none above the first.
  const auto shownAndNext = static_cast<std::size_t>((shownRows + 2) * model.columnCount());
  ASSERT_TRUE(QTest::qWaitFor([&] { return painter->keptCells() == shownAndNext; }, 5000));

  const int last = shownRows - 1;
  table.setCurrentIndex(model.index(last, 0));
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  const std::size_t kept = painter->keptCells();
  QTest::keyClick(&table, Qt::Key_Down);
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  EXPECT_GT(table.verticalScrollBar()->value(), 0);
  // The rows brought in were kept before the move: nothing was laid out for their paint.
  EXPECT_EQ(painter->keptCells(), kept);
  const QImage shown = test::shownOnScreen(table);
  painter->forget();
  EXPECT_EQ(shown, test::paintedWhole(table));
  // Scrolled down, the rows above the first shown one are laid out too.
  ASSERT_GT(table.rowAt(0), 1);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return painter->keptCells() >= static_cast<std::size_t>((shownRows + 4) * model.columnCount()); },
      5000));
}

// Past the cells it keeps, the list drops those kept longest, one for each new one, rather than all at
// once: through thousands of rows it keeps as many as it may, the latest among them.
TEST(ResultsTableTest, PastItsLimitTheListDropsTheOldestCellsOneByOne) {
  QStandardItemModel model(6000, 1);
  for (int row = 0; row < model.rowCount(); ++row)
    model.setItem(row, 0, new QStandardItem(QStringLiteral("line %1 of the log").arg(row)));
  ResultsTable table;
  table.setModel(&model);
  auto* painter = dynamic_cast<ResultsItemPainter*>(table.itemDelegate());
  ASSERT_NE(painter, nullptr);
  QStyleOptionViewItem option;
  option.initFrom(&table);
  option.rect = QRect(0, 0, 240, 20);
  option.font = table.font();
  std::size_t kept = 0;
  for (int row = 0; row < model.rowCount(); ++row) {
    painter->layOutAhead(option, model.index(row, 0));
    ASSERT_GE(painter->keptCells(), kept) << row;
    kept = painter->keptCells();
  }
  EXPECT_LT(kept, static_cast<std::size_t>(model.rowCount()));
  EXPECT_GT(kept, 1000u);
  painter->layOutAhead(option, model.index(model.rowCount() - 1, 0));
  EXPECT_EQ(painter->keptCells(), kept);
}

// The list paints its cells from what it kept of them; a change of their data, their width or the font
// shows at once, as a paint with nothing kept shows it.
TEST(ResultsTableTest, KeptCellsFollowTheirDataTheirWidthAndTheFont) {
  struct Case {
    const char* what;
    void (*change)(ResultsTable& table, QStandardItemModel& model);
  };
  const Case cases[] = {
      {"data",
       [](ResultsTable&, QStandardItemModel& model) {
         model.item(2, 1)->setText(
             QStringLiteral("order 2 failed after a long wait for the payment service"));
       }},
      {"width", [](ResultsTable& table, QStandardItemModel&) { table.setColumnWidth(1, 60); }},
      {"font",
       [](ResultsTable& table, QStandardItemModel&) {
         QFont larger = table.font();
         larger.setPointSize(larger.pointSize() + 3);
         table.setFont(larger);
       }},
      {"rows", [](ResultsTable&, QStandardItemModel& model) { model.removeRows(0, 2); }},
  };
  for (const Case& change : cases) {
    QStandardItemModel model(12, 3);
    for (int row = 0; row < model.rowCount(); ++row) {
      model.setItem(row, 2, new QStandardItem(QStringLiteral("/var/log")));
      model.setItem(row, 0, new QStandardItem(QString::number(row * 10 + 1)));
      model.setItem(row, 1,
                    new QStandardItem(QStringLiteral("order %1 served in %2 ms").arg(row).arg(row * 7)));
    }
    ResultsTable table;
    table.setModel(&model);
    table.setColumnWidth(1, 260);
    table.resize(400, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    for (int round = 0; round < 3; ++round) QApplication::processEvents();
    auto* painter = dynamic_cast<ResultsItemPainter*>(table.itemDelegate());
    ASSERT_NE(painter, nullptr);
    EXPECT_GT(painter->keptCells(), 0u) << change.what;
    const QImage before = test::shownOnScreen(table);

    change.change(table, model);
    for (int round = 0; round < 3; ++round) QApplication::processEvents();
    const QImage shown = test::shownOnScreen(table);
    EXPECT_NE(shown, before) << change.what;
    painter->forget();
    EXPECT_EQ(shown, test::paintedWhole(table)) << change.what;
  }
}

// A cell's text is cut where the stock item delegate cuts it, at widths around the text's own: one that
// fits its room, one a pixel too wide and ones cut short look as the stock delegate paints them.
TEST(ResultsTableTest, CellsAreCutAsTheStockDelegateCutsThem) {
  const QString texts[] = {QStringLiteral("order 7 served in 49 ms"),
                           QStringLiteral("payment refused by the bank")};
  QStandardItemModel model(1, 1);
  ResultsTable table;
  table.setModel(&model);
  table.resize(400, 120);
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  auto* painter = dynamic_cast<ResultsItemPainter*>(table.itemDelegate());
  ASSERT_NE(painter, nullptr);
  QStyledItemDelegate stock;
  for (const QString& text : texts) {
    model.setItem(0, 0, new QStandardItem(text));
    const int textWidth = table.fontMetrics().horizontalAdvance(text);
    for (int extra = -14; extra <= 14; ++extra) {
      table.setColumnWidth(0, textWidth + extra);
      table.setItemDelegate(painter);
      const QImage ours = test::paintedWhole(table);
      table.setItemDelegate(&stock);
      EXPECT_EQ(ours, test::paintedWhole(table)) << text.toStdString() << " in " << textWidth + extra;
    }
  }
  table.setItemDelegate(painter);
}

// A result whose line its tab has not reached yet is asked again each time it is painted, and shows its
// number once the tab has it.
TEST(ResultsTableTest, ALineNotLookedUpYetIsAskedAgainAtTheNextPaint) {
  ResultsModel model;
  ResultSource source;
  source.name = u"app.log";
  source.pathText = u"/var/log";
  source.fullPath = u"/var/log/app.log";
  model.sourceOf = [&](std::int32_t) -> const ResultSource& { return source; };
  bool tabReachedIt = false;
  int asked = 0;
  model.lookUpLine = [&](ResultRow& row) {
    ++asked;
    row.lineNumber = tabReachedIt ? 4242 : kLineNotLookedUp;
  };
  std::vector<ResultRow> rows(3);
  for (ResultRow& row : rows) {
    row.hasLine = true;
    row.preview = u"order served";
  }
  model.append(rows);
  ResultsTable table;
  table.setModel(&model);
  table.resize(500, 160);
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  const int firstAsks = asked;
  EXPECT_GT(firstAsks, 0);
  const QImage without = test::shownOnScreen(table);

  tabReachedIt = true;
  table.viewport()->update();
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  EXPECT_GT(asked, firstAsks);
  const QImage with = test::shownOnScreen(table);
  EXPECT_NE(with, without);
  auto* painter = dynamic_cast<ResultsItemPainter*>(table.itemDelegate());
  ASSERT_NE(painter, nullptr);
  painter->forget();
  EXPECT_EQ(with, test::paintedWhole(table));
  EXPECT_EQ(model.rows()[0].lineNumber, 4242);
}

}  // namespace
}  // namespace qv::app
