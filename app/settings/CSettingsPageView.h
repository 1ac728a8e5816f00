#pragma once
// The scrolling view of the settings window's rows: lines of 24 pixels (at 96 DPI) for the arrows and
// the wheel, and a control that gets the focus scrolled just into view with a margin of 8 pixels.

#include <QScrollArea>

namespace qv::app {

class CSettingsPageView final : public QScrollArea {
  Q_OBJECT
 public:
  explicit CSettingsPageView(QWidget* parent);
  ~CSettingsPageView() override;

  // Pixels at 96 DPI, scaled with the view's DPI.
  int scaled(int pixels) const;
  // Scrolls just far enough that a control of the rows that has the focus is wholly in view.
  void showFocused(QWidget* focused);

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  QMetaObject::Connection focusWatch_;
};

}  // namespace qv::app
