#pragma once
// The translucent overlay, in the accent colour, over the pane where dragged files would open. It never
// takes the focus and lets the mouse fall through to the window below. The main frame owns one for its
// life and moves it while files are dragged over the workspace.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>

namespace qv::app {

// The overlay's picture: transparent, the target filled in the colour at alpha 64, then a frame of
// max(2, 2 px) at alpha 200 blended over the fill (premultiplied, each term rounded down as the
// window kit's layered windows do).
QImage paintDropHighlight(QSize size, const QRect& target, const QColor& colour, std::uint32_t dpi);

class DropHighlight : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.DropHighlight";

  explicit DropHighlight(QWidget* parent);

  // `target` in the parent's coordinates; an empty target hides the overlay. The same target and
  // colour while shown paint nothing again.
  void showOver(const QRect& target, const QColor& colour);
  // Hides the overlay and forgets the target, so that the next showOver paints again.
  void hideHighlight();

  const QRect& target() const { return target_; }
  const QImage& picture() const { return picture_; }
  int paintCount() const { return paintCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect target_;
  QColor colour_;
  QImage picture_;
  int paintCount_ = 0;
};

}  // namespace qv::app
