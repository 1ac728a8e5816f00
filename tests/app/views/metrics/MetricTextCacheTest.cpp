// Texts drawn from the view's cache against Qt's own one-line text in a box: the same pixels for each
// alignment, the same ellipsis when the box is narrow, a line break shown as a space, and the cache
// drawing the same again once the text is laid out.

#include "app/views/metrics/MetricTextCache.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "support/window/PixelCompare.h"

namespace qv::app {
namespace {

constexpr QRgb kTextPaper = 0xFFFFFFFF;

QImage paper() {
  QImage image(QSize(320, 40), QImage::Format_ARGB32_Premultiplied);
  image.fill(kTextPaper);
  return image;
}

TEST(MetricTextCacheTest, TextsLandWhereQtsOneLineTextWouldInEveryAlignment) {
  QFont font;
  font.setPixelSize(13);
  struct Case {
    QString text;
    QString qtsText;  // what Qt is given: a line break is a space on one line
    double width;
    Qt::Alignment align;
  };
  const Case cases[] = {
      {"min 12 %  avg 40 %  max 97 %", "min 12 %  avg 40 %  max 97 %", 300, Qt::AlignLeft | Qt::AlignVCenter},
      {"LIVE", "LIVE", 300, Qt::AlignRight | Qt::AlignVCenter},
      {"12:30", "12:30", 300, Qt::AlignCenter},
      {"A series label far too long for its column", "A series label far too long for its column", 120,
       Qt::AlignLeft | Qt::AlignVCenter},
      {"two\nlines", "two lines", 300, Qt::AlignLeft | Qt::AlignVCenter},
  };
  MetricTextCache cache;
  for (const Case& c : cases) {
    const QRectF box(10.5, 6, c.width, 22);
    QImage qts = paper();
    {
      QPainter painter(&qts);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(box, static_cast<int>(c.align) | Qt::TextSingleLine,
                       QFontMetricsF(font).elidedText(c.qtsText, Qt::ElideRight, box.width()));
    }
    for (int round = 0; round < 2; ++round) {  // laid out, then from the cache
      QImage ours = paper();
      {
        QPainter painter(&ours);
        painter.setPen(Qt::black);
        cache.draw(painter, font, box, c.text, c.align);
      }
      cache.endPaint();
      const test::PixelCompare ink = test::comparePixels(ours, qts, kTextPaper);
      EXPECT_GT(ink.oursInk, 20) << c.text.toStdString();
      EXPECT_EQ(ink.differing, 0) << c.text.toStdString() << " round " << round;
    }
  }
  EXPECT_DOUBLE_EQ(cache.width(font, "LIVE"), QFontMetricsF(font).horizontalAdvance("LIVE"));
}

}  // namespace
}  // namespace qv::app
