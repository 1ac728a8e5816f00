#pragma once
// One icon button of the tool panel's header: a glyph of the icon font (or our own drawing of it), a
// tooltip, a switched-on state and the enabled state, painted in the theme's colours.

#include <QAbstractButton>

#include <string>

namespace qv::app {

class ToolPanelButton : public QAbstractButton {
  Q_OBJECT

 public:
  ToolPanelButton(int command, QWidget* parent);

  int command() const { return command_; }
  char16_t glyph() const { return glyph_; }
  void setGlyph(char16_t glyph);
  void setTip(const std::u16string& tooltip);
  std::u16string tip() const;
  // The switched-on look of a checked header action.
  void setOn(bool on);
  bool on() const { return on_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int command_;
  char16_t glyph_ = 0;
  bool on_ = false;
  bool hot_ = false;
};

}  // namespace qv::app
