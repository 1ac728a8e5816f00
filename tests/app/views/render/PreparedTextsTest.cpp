#include "app/views/render/PreparedTexts.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qv {
namespace {

// The cache answers as the font metrics it stands for, also for a text it measured before under
// another use, and at the rooms where a text just fits or just does not.
TEST(PreparedTexts, AnswersAsTheFontMetrics) {
  const QFont font = QApplication::font();
  const QFontMetrics metrics(font);
  const QString texts[] = {
      QStringLiteral("order 1234 served in 42 ms status=200"),
      QStringLiteral("a\tb c"),
      QStringLiteral("short"),
      QStringLiteral("first variant\u009Csecond, longer variant of the text"),
      QStringLiteral("iiiiiiiiiiWWWWWWWWWW.,;:"),
  };
  PreparedTexts cache;
  for (int pass = 0; pass < 2; ++pass) {
    for (const QString& text : texts) {
      const int width = metrics.horizontalAdvance(text);
      EXPECT_EQ(cache.width(font, text), width) << text.toStdString();
      EXPECT_EQ(cache.advance(font, text), QFontMetricsF(font).horizontalAdvance(text)) << text.toStdString();
      for (const int room : {width - 1, width, width + 1, width / 2, 0}) {
        for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideMiddle}) {
          EXPECT_EQ(cache.elided(font, text, mode, room), metrics.elidedText(text, mode, room))
              << text.toStdString() << " in " << room;
        }
        const int height =
            metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap | Qt::TextExpandTabs, text)
                .height();
        EXPECT_EQ(cache.wrappedHeight(font, text, room), height) << text.toStdString() << " in " << room;
      }
    }
  }
}

// A one-line text drawn from the cache has the pixels QPainter::drawText gives it, however it is aligned in
// its rectangle, the first time and from what was kept; a text too wide for its rectangle too.
TEST(PreparedTexts, DrawsAsDrawText) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  const QFont fonts[] = {QApplication::font(), bold};
  const QString texts[] = {
      QStringLiteral("ERROR"), QStringLiteral("c.e.shop.OrderService"),
      QStringLiteral("2026-12-14T10:10:10.100Z"), QStringLiteral("1.2 KB"),
      QStringLiteral("a much longer text than the rectangle it is drawn in has room for")};
  const int alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                            Qt::AlignCenter, Qt::AlignLeft | Qt::AlignTop};
  const QRect rects[] = {QRect(3, 2, 170, 22), QRect(10, 5, 141, 19)};
  PreparedTexts cache;
  const auto canvas = [] {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 245));
    return image;
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const QFont& font : fonts) {
      for (const QString& text : texts) {
        for (const int flags : alignments) {
          for (const QRect& rect : rects) {
            QImage byCache = canvas();
            QImage byQt = canvas();
            for (QImage* image : {&byCache, &byQt}) {
              QPainter painter(image);
              painter.setFont(font);
              painter.setPen(QColor(30, 40, 90));
              if (image == &byCache)
                cache.draw(painter, rect, flags, font, text);
              else
                painter.drawText(rect, flags, text);
            }
            EXPECT_EQ(byCache, byQt) << text.toStdString() << " flags " << flags << " pass " << pass;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv
