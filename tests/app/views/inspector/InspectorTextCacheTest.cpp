#include "app/views/inspector/InspectorTextCache.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace qv::app {
namespace {

// The cache answers as the font metrics it stands for, also for a text it measured before under
// another use, and at the rooms where a text just fits or just does not.
TEST(InspectorTextCache, AnswersAsTheFontMetrics) {
  const QFont font = QApplication::font();
  const QFontMetrics metrics(font);
  const QString texts[] = {
      QStringLiteral("order 1234 served in 42 ms status=200"),
      QStringLiteral("a\tb c"),
      QStringLiteral("short"),
      QStringLiteral("first variant\u009Csecond, longer variant of the text"),
      QStringLiteral("iiiiiiiiiiWWWWWWWWWW.,;:"),
  };
  InspectorTextCache cache;
  for (int pass = 0; pass < 2; ++pass) {
    for (const QString& text : texts) {
      const int width = metrics.horizontalAdvance(text);
      EXPECT_EQ(cache.width(font, text), width) << text.toStdString();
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

}  // namespace
}  // namespace qv::app
