#pragma once
// A scroll bar of the log view that repaints only when what it draws changes: the thumb's place and
// length in pixels, whether it stands at either end, and its enabled state. A file growing under a LIVE
// view changes the bar's range, page and value at every frame, mostly by less than a pixel; a repaint
// for each of those costs a full paint of the style for nothing. The values themselves are always set,
// so the bar means exactly what the view gave it.

#include <QAbstractScrollArea>
#include <QRect>
#include <QScrollBar>

#include "app/views/logview/ScrollBarValues.h"

namespace qv::app {

class TailScrollBar final : public QScrollBar {
 public:
  explicit TailScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Takes all the values at once and repaints when their look differs from the painted one. Qt's range
  // excludes the page: the thumb's last position is the maximum less the page.
  void showValues(const ScrollBarValues& values);

  // What a paint of the bar would show now.
  struct Look {
    QRect thumb;
    bool atStart = false;
    bool atEnd = false;
    bool enabled = false;

    friend bool operator==(const Look&, const Look&) = default;
  };
  Look currentLook() const;

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool lookChanged() const { return !paintedOnce_ || currentLook() != painted_; }

  Look painted_;
  bool paintedOnce_ = false;
  // Set while showValues sets one value after another: the steps between may look like anything.
  bool settingValues_ = false;
};

// Makes a view's two bars, always shown, and an opaque viewport the view paints whole. Gives the bars.
struct TailScrollBars {
  TailScrollBar* vertical = nullptr;
  TailScrollBar* horizontal = nullptr;
};
TailScrollBars installTailScrollBars(QAbstractScrollArea& view);

}  // namespace qv::app
