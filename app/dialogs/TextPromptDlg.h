#pragma once
// One prompt line and one edit box: a name, a label, a short text.

#include <QDialog>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;

namespace qv::app {

class CTextPromptDlg : public QDialog {
  Q_OBJECT

 public:
  CTextPromptDlg(QWidget* owner, std::u16string_view title, std::u16string_view prompt,
                 std::u16string_view initial, int maxLength);

  QLineEdit* editBox() const { return edit_; }
  // The edited text once OK was pressed; the initial text before.
  const std::u16string& text() const { return text_; }

  void accept() override;

 private:
  void OnInitDialog(std::u16string_view title, std::u16string_view prompt);

  std::u16string text_;
  int maxLength_;
  QLabel* prompt_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

// The edited text after OK (possibly empty); nothing after Cancel.
std::optional<std::u16string> promptText(QWidget* owner, std::u16string_view title,
                                         std::u16string_view prompt, std::u16string_view initial,
                                         int maxLength);

}  // namespace qv::app
