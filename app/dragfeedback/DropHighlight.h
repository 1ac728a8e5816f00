#pragma once
// The translucent overlay, in the accent colour, over the pane where dragged files would open. It never
// takes the focus and lets the mouse fall through to the window below. The main frame owns one for its
// life and moves it while files are dragged over the workspace.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace qv::app {

// The pane a dragged tab or file is over, drawn behind the target: its frame and, when the pane can split,
// the frame of its middle (narrowed by a quarter on each side that can split) with lines to the corners,
// so that the edge zones show.
struct SplitHint {
  QRect rect;
  bool narrowHorizontally = false;  // the pane can split side by side
  bool narrowVertically = false;    // the pane can split one above the other
  friend bool operator==(const SplitHint&, const SplitHint&) = default;
};

// The overlay's picture: transparent, the target filled in the colour at alpha 64, then a frame of
// max(2, 2 px) at alpha 200 blended over the fill (premultiplied, each term rounded down as the
// window kit's layered windows do).
// The hint, when given, is painted first (frames at alpha 110, corner lines at alpha 70).
QImage paintDropHighlight(QSize size, const QRect& target, const QColor& colour, std::uint32_t dpi,
                          const std::optional<SplitHint>& hint = std::nullopt);

class DropHighlight : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.DropHighlight";

  explicit DropHighlight(QWidget* parent);

  // `target` and the hint in the parent's coordinates; an empty target without a hint hides the
  // overlay. The same target, hint and colour while shown paint nothing again.
  void showOver(const QRect& target, const QColor& colour,
                const std::optional<SplitHint>& hint = std::nullopt);
  // Hides the overlay and forgets the target, so that the next showOver paints again.
  void hideHighlight();

  const QRect& target() const { return target_; }
  const std::optional<SplitHint>& splitHint() const { return hint_; }
  const QImage& picture() const { return picture_; }
  int paintCount() const { return paintCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect target_;
  std::optional<SplitHint> hint_;
  QColor colour_;
  QImage picture_;
  int paintCount_ = 0;
};

}  // namespace qv::app
