#pragma once
// The small card that follows the pointer while a tab is dragged: the tab's title and, when a release
// would do something the window does not show otherwise, a second line saying what. It never takes the
// focus and lets the mouse fall through to the windows below.

#include <QWidget>

#include <string>

namespace qv::app {

class DragGhost : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.DragGhost";

  explicit DragGhost(QWidget* owner);

  // Shows the card a little right of and below the screen point, sized to its texts (at most 360 px
  // wide at 96 dpi; 46 px high with a second line, 28 px without).
  void showAt(QPoint screen, const std::u16string& title, const std::u16string& secondLine);

  const std::u16string& title() const { return title_; }
  const std::u16string& secondLine() const { return secondLine_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::u16string title_;
  std::u16string secondLine_;
  bool measured_ = false;
};

}  // namespace qv::app
