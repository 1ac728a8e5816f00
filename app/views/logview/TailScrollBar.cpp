#include "app/views/logview/TailScrollBar.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace qv::app {

TailScrollBar::TailScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void TailScrollBar::showValues(const ScrollBarValues& values) {
  // The scroll area answers every range change by laying out its bars again, which raises their
  // containers and so repaints both bars and the area behind them; the view keeps both bars shown,
  // so there is nothing to lay out, and no one else listens.
  const QSignalBlocker quiet(this);
  settingValues_ = true;
  setRange(0, std::max(0, values.maximum - values.page + 1));
  setPageStep(values.page);
  setValue(values.position);
  settingValues_ = false;
  // An enabled change repaints by itself.
  setEnabled(values.enabled);
  if (lookChanged()) QScrollBar::sliderChange(SliderValueChange);
}

TailScrollBar::Look TailScrollBar::currentLook() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  Look look;
  look.thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  look.atStart = value() <= minimum();
  look.atEnd = value() >= maximum();
  look.enabled = isEnabled();
  return look;
}

void TailScrollBar::sliderChange(SliderChange change) {
  if (settingValues_ || !lookChanged()) return;
  QScrollBar::sliderChange(change);
}

void TailScrollBar::paintEvent(QPaintEvent* event) {
  painted_ = currentLook();
  paintedOnce_ = true;
  QScrollBar::paintEvent(event);
}

TailScrollBars installTailScrollBars(QAbstractScrollArea& view) {
  view.setFocusPolicy(Qt::StrongFocus);
  view.viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  view.viewport()->setAutoFillBackground(false);
  TailScrollBars bars{new TailScrollBar(Qt::Vertical, &view), new TailScrollBar(Qt::Horizontal, &view)};
  view.setVerticalScrollBar(bars.vertical);
  view.setHorizontalScrollBar(bars.horizontal);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return bars;
}

}  // namespace qv::app
