#include "ui/lists/ListEmptyText.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <string>

#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

class EmptyList : public QTableView {
 public:
  std::u16string message;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    paintListEmptyText(*this, painter, message);
  }
};

// The first and last rows of the viewport that hold anything but its background.
std::pair<int, int> inkedRows(QTableView& list) {
  const QImage image = list.viewport()->grab().toImage();
  const QColor background = image.pixelColor(1, 1);
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != background) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

TEST(ListEmptyTextTest, TheMessageSits24PxBelowTheHeaderAndWrapsAtWords) {
  currentTheme().apply(false, 96);
  QStandardItemModel model(0, 2);
  model.setHorizontalHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Description")});
  EmptyList list;
  list.setModel(&model);
  list.resize(300, 300);
  list.message = u"No output for the selected channel.";
  list.show();

  // The viewport starts below the header: the text's top is 24 px down in it, header or not.
  const int headerBottom = list.viewport()->geometry().top();
  EXPECT_GT(headerBottom, 10);
  const int top = inkedRows(list).first;
  ASSERT_GE(top, 24);
  EXPECT_LT(top, 24 + list.fontMetrics().height());

  list.horizontalHeader()->hide();
  EXPECT_LT(list.viewport()->geometry().top(), headerBottom);
  const int hiddenTop = inkedRows(list).first;
  EXPECT_GE(hiddenTop, 24);
  EXPECT_LT(hiddenTop, 24 + list.fontMetrics().height());

  // Longer than the list is wide: several lines, none of them cut at the sides.
  list.message =
      std::u16string(u"word ").append(u"words that keep going on and on well past the edge of the list");
  const auto [wrapTop, wrapBottom] = inkedRows(list);
  EXPECT_GT(wrapBottom - wrapTop, 2 * list.fontMetrics().height() - 4);

  list.message.clear();
  EXPECT_EQ(inkedRows(list).first, -1);
}

}  // namespace
}  // namespace qv::ui
