#pragma once
// The program's one push button for chrome, panels and bars: an icon glyph, a text or both, a tooltip,
// a switched-on state kept by its owner, and a click reported to its parent as a CommandEvent with the
// button's id. Colours, fonts and sizes come from the theme.

#include <QColor>
#include <QWidget>

#include <string>

namespace qv::ui {

class CIconButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.IconButton";

  // The window text (accessible name) is `tooltip`, or `text` when the tooltip is empty. The owner
  // places the button.
  CIconButton(QWidget* parent, int id, char16_t glyph, std::u16string tooltip, std::u16string text = {});

  int id() const { return id_; }
  char16_t glyph() const { return glyph_; }
  const std::u16string& text() const { return text_; }
  const std::u16string& tooltip() const { return tooltip_; }
  bool hot() const { return hot_; }
  bool pressed() const { return pressed_; }
  bool on() const { return on_; }

  void setTooltip(const std::u16string& tooltip);
  // Changes the caption; repaints only on a change. An owner short of room shows the glyph alone this way.
  void setText(const std::u16string& text);
  // Switches the button on or off (the toggle look); repaints only on a change.
  void setHot(bool on);
  void setGlyph(char16_t glyph);
  // Colour of glyph and text while neither disabled nor on; invalid means the theme's text colour.
  void setTextColor(const QColor& color);
  // Sends the CommandEvent to the parent, only while enabled.
  void click();

  // What paint uses, by the rules of the button's state and its parent.
  QColor baseColor() const;
  QColor backgroundColor() const;
  QColor foregroundColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int id_;
  char16_t glyph_;
  std::u16string text_;
  std::u16string tooltip_;
  bool hot_ = false;
  bool pressed_ = false;
  bool on_ = false;
  QColor textColor_;
};

// The width an owner gives a button: 28 px, plus 6 px and the text's width in the theme's font when
// it has a text.
int measureControlWidth(const CIconButton& button);

}  // namespace qv::ui
