#pragma once
// The find row of the Terminal view: the find box, the match-case toggle and the close button. Enter
// searches older text, Shift+Enter newer text, Esc closes the row; the view does the searching.

#include <QWidget>

#include <functional>
#include <string>

class QKeyEvent;
class QLineEdit;

namespace qv::ui {
class CIconButton;
}

namespace qv::app {

class CTerminalFindBar : public QWidget {
 public:
  static constexpr int kMatchCaseId = 763;
  static constexpr int kCloseId = 764;
  static constexpr int kMaxFindUnits = 511;
  static constexpr int kRowHeight = 28;

  explicit CTerminalFindBar(QWidget* parent);

  // Set by the view: a search towards older (true) or newer text, and closing the row.
  std::function<void(bool older)> find;
  std::function<void()> close;

  std::u16string text() const;
  bool matchCase() const;
  // Shows the row, focuses the box and selects its text.
  void open();
  // Whether the key is one the box acts on itself (Enter, Shift+Enter, Esc) while it has the focus.
  bool ownsKey(const QWidget* focus, const QKeyEvent& event) const;
  void applyTheme();

  QLineEdit* box() const { return box_; }
  ui::CIconButton* matchCaseButton() const { return matchCase_; }
  ui::CIconButton* closeButton() const { return close_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutChildren();

  QLineEdit* box_ = nullptr;
  ui::CIconButton* matchCase_ = nullptr;
  ui::CIconButton* close_ = nullptr;
};

}  // namespace qv::app
