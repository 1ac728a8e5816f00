/*
 * Works out the cut text anew at each paint from the current font and width, so text() stays whole
 * and a resize needs no bookkeeping.
 */
#include "ui/base/ElidedLabel.h"

#include <QPainter>

#include <algorithm>

namespace qv::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Ignored makes the layout disregard the text's width hint, while Preferred still honours its
  // height.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const {
  // Margins wider than the label would give a negative width, hence the floor of 0.
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, contentsRect().width()));
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.setFont(font());
  painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, shownText());
}

}  // namespace qv::ui
