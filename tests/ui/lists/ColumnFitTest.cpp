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

}  // namespace
}  // namespace qv::ui
