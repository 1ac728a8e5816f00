// A prepared line is drawn where and as QPainter::drawStaticText draws the same text, whichever way it
// takes: glyph runs through tiles for plain left-to-right text, the static text for the rest.

#include "app/views/render/PreparedLine.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QStaticText>

#include <gtest/gtest.h>

#include "app/views/render/GlyphTileSet.h"
#include "app/views/render/RenderContext.h"

namespace qv {
namespace {

QImage lineCanvas() {
  QImage image(520, 40, QImage::Format_RGB32);
  image.fill(QColor(245, 245, 240));
  return image;
}

TEST(PreparedLineTest, LooksAsAStaticTextOfTheSameText) {
  const auto context = RenderContext::create().value();
  QFont bold = context->headerFormat.font;
  bold.setBold(true);
  const QFont fonts[] = {context->textFormat.font, context->headerFormat.font, bold};
  const QString texts[] = {
      QStringLiteral("api/app.log:1042  ERROR timeout after 981ms"),
      QStringLiteral("Zoë Müller façade – naïve “quoted” €42 ± 3 µs"),
      QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 mixed"),
      QStringLiteral("tab\there and ﬁ ligature"),
      QString(),
  };
  const QPointF places[] = {{4, 3}, {10.4, 7.6}, {-2.25, 12.5}};
  GlyphTileSet tiles;
  // The first draw asks for each font's look-up, which is done once the events are handled.
  for (const QFont& font : fonts) {
    PreparedLine line;
    line.prepare(texts[0], font);
    QImage scratch = lineCanvas();
    QPainter painter(&scratch);
    line.draw(painter, QPointF(0, 0), tiles);
  }
  QCoreApplication::processEvents();
  for (const QFont& font : fonts)
    EXPECT_TRUE(tiles.blends(QRawFont::fromFont(font))) << font.toString().toStdString();
  for (const QFont& font : fonts) {
    for (const QString& text : texts) {
      PreparedLine line;
      line.prepare(text, font);
      EXPECT_EQ(line.text(), text);
      QStaticText reference(text);
      reference.setTextFormat(Qt::PlainText);
      reference.prepare(QTransform(), font);
      for (const QPointF at : places) {
        QImage drawn = lineCanvas();
        QImage expected = lineCanvas();
        {
          QPainter painter(&drawn);
          painter.setPen(QColor(20, 30, 90));
          painter.setFont(font);
          line.draw(painter, at, tiles);
        }
        {
          QPainter painter(&expected);
          painter.setPen(QColor(20, 30, 90));
          painter.setFont(font);
          painter.drawStaticText(at, reference);
        }
        EXPECT_EQ(drawn, expected) << text.toStdString() << " in " << font.toString().toStdString() << " at "
                                   << at.x() << ", " << at.y();
      }
    }
  }
}

}  // namespace
}  // namespace qv
