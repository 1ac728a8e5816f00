#pragma once
// A one-line label that keeps its whole text (text(), and the tooltip its owner sets) and draws it cut
// with an ellipsis where the room ends. It asks the layout for no width of its own, so a long text never
// widens the window that holds it.

#include <QLabel>

namespace qv::ui {

class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  // The text as drawn now: the whole text, or its start and an ellipsis.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv::ui
