#pragma once
// One button of the find bar: an icon-font glyph or a short caption ("Aa", ".*"), with a switched-on
// look for the toggles, painted in the theme's colours.

#include <QAbstractButton>

#include <string>

namespace qv::app {

class FindBarButton : public QAbstractButton {
  Q_OBJECT

 public:
  // With `glyph` 0 the caption is drawn instead.
  FindBarButton(int command, char16_t glyph, const std::u16string& caption, const std::u16string& tooltip,
                QWidget* parent);

  int command() const { return command_; }
  char16_t glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int command_;
  char16_t glyph_;
  bool hot_ = false;
};

}  // namespace qv::app
