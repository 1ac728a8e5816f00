#pragma once
// The vertical scroll bar of the Search Results list. Over thousands of results a move of the current row
// scrolls the list by a row, which moves the slider by far less than a pixel: the bar is painted again
// only when what it shows changes (the slider's place or size, an arrow reaching its end), not on every
// new value as the stock bar is.

#include <QRect>
#include <QScrollBar>

namespace qv::app {

class ResultsScrollBar : public QScrollBar {
 public:
  explicit ResultsScrollBar(QWidget* parent = nullptr) : QScrollBar(Qt::Vertical, parent) {}

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Look {
    QRect slider;
    bool atMinimum = false;
    bool atMaximum = false;
    bool operator==(const Look&) const = default;
  };
  Look lookNow() const;
  bool transient() const;

  Look painted_;
  bool paintedValid_ = false;
};

}  // namespace qv::app
