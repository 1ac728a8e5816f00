#pragma once
// The Forensic Session Report window: the report of the running session, copied or saved below the
// output root.

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv::app {

class CForensicReportDlg : public QDialog {
 public:
  // `save` returns the status text that replaces the intro line; none disables Save Report.
  CForensicReportDlg(QWidget* owner, std::u16string report, std::u16string intro,
                     std::function<std::u16string(QWidget*)> save, std::function<void()> help);

  QLabel* intro() const { return intro_; }
  QPushButton* saveButton() const { return save_; }
  QPlainTextEdit* reportEdit() const { return edit_; }

 private:
  std::u16string report_;
  QLabel* intro_ = nullptr;
  QPlainTextEdit* edit_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace qv::app
