#include "app/searchresults/ResultsScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace qv::app {

ResultsScrollBar::Look ResultsScrollBar::lookNow() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  Look look;
  look.slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  // Styles show the arrow of an end the bar reached as disabled.
  look.atMinimum = option.sliderValue == option.minimum;
  look.atMaximum = option.sliderValue == option.maximum;
  return look;
}

bool ResultsScrollBar::transient() const {
  // A bar that shows itself while the list scrolls follows every new value as the stock bar does.
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this) != 0;
}

void ResultsScrollBar::sliderChange(SliderChange change) {
  // A new value the bar shows as it shows the last: nothing to paint. A paint still due paints the
  // present value anyway.
  if (change == SliderValueChange && paintedValid_ && !transient() && lookNow() == painted_) return;
  QScrollBar::sliderChange(change);
}

void ResultsScrollBar::paintEvent(QPaintEvent* event) {
  painted_ = lookNow();
  paintedValid_ = true;
  QScrollBar::paintEvent(event);
}

}  // namespace qv::app
