#include "ui/theme/ScrollBarGrooves.h"

#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ui/theme/Theme.h"
#include "ui/theme/TooltipWindow.h"

namespace qv::ui {
namespace {

struct Bar {
  int height;
  int value;  // of 0..1000
  QStyle::State state;
  QStyle::SubControls active;
};

QStyleOptionSlider barOption(const Bar& bar, const QPalette& palette) {
  QStyleOptionSlider option;
  option.rect = QRect(0, 0, 15, bar.height);
  option.orientation = Qt::Vertical;
  option.minimum = 0;
  option.maximum = 1000;
  option.pageStep = 180;
  option.singleStep = 20;
  option.sliderPosition = bar.value;
  option.sliderValue = bar.value;
  option.subControls = QStyle::SC_All;
  option.activeSubControls = bar.active;
  option.state = bar.state;
  option.palette = palette;
  return option;
}

QImage blank(QSize size = QSize(40, 1040)) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(30, 120, 200));
  return image;
}

// The bar drawn by `draw` as a widget of its size draws it: what the style draws past its rectangle is
// not on the widget.
template <typename Draw>
QImage drawn(const QStyleOptionSlider& bar, Draw&& draw) {
  QImage image = blank(bar.rect.size());
  QPainter painter(&image);
  draw(painter);
  return image;
}

// A style whose groove lets what is under it show.
class SeeThroughGroove : public QProxyStyle {
 public:
  SeeThroughGroove() : QProxyStyle(QStringLiteral("Fusion")) {}
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || !bar->subControls.testFlag(SC_ScrollBarGroove))
      return QProxyStyle::drawComplexControl(control, option, painter, widget);
    painter->fillRect(bar->rect, QColor(0, 0, 0, 100));
    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~SC_ScrollBarGroove;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
  }
};

class ScrollBarGroovesTest : public ::testing::Test {
 protected:
  void TearDown() override { currentTheme().apply(false, 96); }
  std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("Fusion"))};
};

// A bar drawn over its kept groove, its slider in bands, has the style's own pixels, wherever its slider
// stands, hovered, pressed or disabled, in both themes, the first time and from what was kept.
TEST_F(ScrollBarGroovesTest, ABarOverItsKeptGrooveHasTheStylesPixels) {
  ASSERT_NE(fusion, nullptr);
  const QStyle::State on = QStyle::State_Enabled | QStyle::State_Active;
  const Bar bars[] = {
      {kKeptGrooveLeastRows, 0, on, QStyle::SC_None},
      {300, 0, on, QStyle::SC_None},
      {967, 500, on, QStyle::SC_None},
      {967, 1000, on | QStyle::State_MouseOver, QStyle::SC_ScrollBarSlider},
      {1000, 37, on | QStyle::State_Sunken, QStyle::SC_ScrollBarSlider},
      {181, 999, on | QStyle::State_MouseOver, QStyle::SC_ScrollBarAddLine},
      {500, 200, QStyle::State_None, QStyle::SC_None},
      // Back to bars drawn before, among others: each gets its own pixels, not another's it resembles.
      {967, 1000, on, QStyle::SC_None},
      {967, 500, on, QStyle::SC_None},
      {967, 1000, on | QStyle::State_MouseOver, QStyle::SC_ScrollBarSlider},
  };
  ScrollBarGrooves grooves;
  for (const bool dark : {false, true}) {
    currentTheme().apply(dark, 96);
    const QPalette palette = themePalette(currentTheme());
    for (const Bar& bar : bars) {
      const QStyleOptionSlider option = barOption(bar, palette);
      const QImage byStyle =
          drawn(option, [&](QPainter& p) { fusion->drawComplexControl(QStyle::CC_ScrollBar, &option, &p); });
      for (const char* pass : {"first", "kept"}) {
        bool kept = false;
        const QImage byGroove = drawn(option, [&](QPainter& p) {
          kept = grooves.draw(*fusion, QStyle::CC_ScrollBar, &option, &p, nullptr);
        });
        EXPECT_TRUE(kept) << bar.height;
        EXPECT_EQ(byGroove, byStyle) << pass << " height " << bar.height << " value " << bar.value << " dark "
                                     << dark;
      }
    }
  }
}

// The road a window takes: a tall scroll bar in the application's style shows the pixels of a bar in the
// desktop style, wherever its slider stands.
TEST_F(ScrollBarGroovesTest, AWindowsTallScrollBarShowsTheDesktopStylesPixels) {
  TooltipStyle style(QStringLiteral("Fusion"));
  QScrollBar ours(Qt::Vertical);
  QScrollBar desktops(Qt::Vertical);
  ours.setStyle(&style);
  desktops.setStyle(fusion.get());
  for (QScrollBar* bar : {&ours, &desktops}) {
    bar->setPalette(themePalette(currentTheme()));
    bar->setRange(0, 1000);
    bar->setPageStep(180);
    bar->resize(15, 967);
  }
  for (const int value : {0, 400, 1000}) {
    ours.setValue(value);
    desktops.setValue(value);
    EXPECT_EQ(ours.grab().toImage(), desktops.grab().toImage()) << value;
  }
}

// What a kept groove cannot give is left to the style, nothing drawn: a short or horizontal bar, another
// control, a scaled, moved-between-pixels or half-transparent painter, a groove that is not opaque; and
// a bar whose palette changed gets the new palette's groove.
TEST_F(ScrollBarGroovesTest, WhatAKeptGrooveCannotGiveIsLeftToTheStyle) {
  ASSERT_NE(fusion, nullptr);
  const QPalette palette = themePalette(currentTheme());
  ScrollBarGrooves grooves;
  const QStyleOptionSlider tall = barOption({600, 10, QStyle::State_Enabled, QStyle::SC_None}, palette);
  QStyleOptionSlider shortBar = tall;
  shortBar.rect.setHeight(kKeptGrooveLeastRows - 1);
  QStyleOptionSlider across = tall;
  across.orientation = Qt::Horizontal;
  across.rect = QRect(0, 0, 600, 15);
  const QImage untouched = blank();
  SeeThroughGroove seeThrough;
  const auto leftAlone = [&](const QStyleOptionSlider& bar, QStyle::ComplexControl control,
                             const std::function<void(QPainter&)>& setUp, const QStyle* style = nullptr) {
    QImage image = untouched;
    QPainter painter(&image);
    setUp(painter);
    const bool drawn = grooves.draw(style != nullptr ? *style : *fusion, control, &bar, &painter, nullptr);
    painter.end();
    return !drawn && image == untouched;
  };
  const auto none = [](QPainter&) {};
  EXPECT_TRUE(leftAlone(shortBar, QStyle::CC_ScrollBar, none));
  EXPECT_TRUE(leftAlone(across, QStyle::CC_ScrollBar, none));
  EXPECT_TRUE(leftAlone(tall, QStyle::CC_Slider, none));
  EXPECT_TRUE(leftAlone(tall, QStyle::CC_ScrollBar, [](QPainter& p) { p.scale(2, 2); }));
  EXPECT_TRUE(leftAlone(tall, QStyle::CC_ScrollBar, [](QPainter& p) { p.translate(0.5, 0); }));
  EXPECT_TRUE(leftAlone(tall, QStyle::CC_ScrollBar, [](QPainter& p) { p.setOpacity(0.5); }));
  EXPECT_TRUE(leftAlone(tall, QStyle::CC_ScrollBar, none, &seeThrough));

  QPalette other = palette;
  other.setColor(QPalette::Button, QColor(90, 160, 60));
  QStyleOptionSlider recoloured = tall;
  recoloured.palette = other;
  for (const QStyleOptionSlider* bar : {&tall, static_cast<const QStyleOptionSlider*>(&recoloured)}) {
    bool kept = false;
    const QImage byGroove = drawn(
        *bar, [&](QPainter& p) { kept = grooves.draw(*fusion, QStyle::CC_ScrollBar, bar, &p, nullptr); });
    EXPECT_TRUE(kept);
    EXPECT_EQ(byGroove,
              drawn(*bar, [&](QPainter& p) { fusion->drawComplexControl(QStyle::CC_ScrollBar, bar, &p); }));
  }
}

}  // namespace
}  // namespace qv::ui
