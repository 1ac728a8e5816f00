#include "ui/lists/ColumnFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace qv::ui {
namespace {

int widthsTotal(const QTreeWidget& list) {
  int total = 0;
  for (int column = 0; column < list.columnCount(); ++column) total += list.columnWidth(column);
  return total;
}

// Texts that fit the list are shown whole, also after the list grows; a list too narrow for them shares
// its width by what each column needs, and no column takes more than the list.
TEST(ColumnFitTest, ColumnsTakeTheirTextsWidthWithinTheRoom) {
  QTreeWidget list;
  list.setHeaderLabels({QStringLiteral("Monitor"), QStringLiteral("Watches"), QStringLiteral("Now")});
  const QStringList texts{QStringLiteral("Disk space of the data volume"),
                          QStringLiteral("System health every 30 s"), QStringLiteral("Runs until 14:00")};
  list.addTopLevelItem(new QTreeWidgetItem(texts));
  list.resize(900, 300);
  list.show();
  fitColumnsToRoom(list);
  for (int column = 0; column < 3; ++column)
    EXPECT_GT(list.columnWidth(column), list.fontMetrics().horizontalAdvance(texts[column])) << column;

  list.resize(200, 300);
  EXPECT_LE(widthsTotal(list), list.viewport()->width() + 3 * list.header()->minimumSectionSize());
  EXPECT_GT(list.columnWidth(0), list.columnWidth(2));

  list.resize(900, 300);
  for (int column = 0; column < 3; ++column)
    EXPECT_GT(list.columnWidth(column), list.fontMetrics().horizontalAdvance(texts[column])) << column;
}

// A font wider than the widths were drawn for: a column given less than its header gets its header whole
// before another column gets room for its long texts.
TEST(ColumnFitTest, AHeaderIsMadeWholeBeforeAnotherColumnsTexts) {
  QTreeWidget list;
  list.setHeaderLabels({QStringLiteral("State"), QStringLiteral("Collected for"), QStringLiteral("Max")});
  list.addTopLevelItem(
      new QTreeWidgetItem({QStringLiteral("ok"), QString(60, QLatin1Char('m')), QStringLiteral("1")}));
  list.resize(400, 300);
  list.show();
  const int state = list.header()->sectionSizeHint(0);
  const int max = list.header()->sectionSizeHint(2);
  // State given far less than its header; the others exactly the list's room.
  const int widths[] = {4, 200, 200};
  fitColumnsWithin(list, *list.header(), widths);
  EXPECT_GE(list.columnWidth(0), state);
  EXPECT_GE(list.columnWidth(2), max);
  EXPECT_GT(list.columnWidth(1), 200);
}

// The columns as shares of the list's width while the texts fit them, again after the list is resized.
TEST(ColumnFitTest, SharesOfTheListsWidthFollowItsSize) {
  QTreeWidget list;
  list.setHeaderLabels({QStringLiteral("Monitor"), QStringLiteral("Watches"), QStringLiteral("Now")});
  list.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  list.resize(700, 300);
  list.show();
  const int shares[] = {3, 3, 8};
  fitColumnsByShares(list, shares);
  for (const int width : {700, 1000}) {
    list.resize(width, 300);
    const int room = list.viewport()->width();
    EXPECT_NEAR(list.columnWidth(0), room * 3 / 14, 1) << width;
    EXPECT_NEAR(list.columnWidth(1), room * 3 / 14, 1) << width;
    EXPECT_NEAR(list.columnWidth(0) + list.columnWidth(1) + list.columnWidth(2), room, 1) << width;
  }
}

}  // namespace
}  // namespace qv::ui
