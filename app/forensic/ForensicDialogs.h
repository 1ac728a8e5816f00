#pragma once
// The Forensic Session Report window and the launch-command builder.

#include <QDialog>

#include <functional>
#include <string>

#include "app/forensic/ForensicLaunch.h"

class QComboBox;
class QLabel;
class QLineEdit;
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

// The model the builder last showed in this process; never written anywhere.
ForensicLaunchModel& rememberedForensicLaunch();

class CForensicLaunchDlg : public QDialog {
 public:
  CForensicLaunchDlg(QWidget* owner, std::function<void()> help);

  QComboBox* presetBox() const { return preset_; }
  QLineEdit* executableEdit() const { return executable_; }
  QLineEdit* rootEdit() const { return root_; }
  QPlainTextEdit* commandEdit() const { return command_; }
  QLabel* problemNote() const { return problem_; }
  QPushButton* copyButton() const { return copy_; }

 private:
  ForensicLaunchModel readModel() const;
  void load(const ForensicLaunchModel& model);
  void refresh();

  bool loading_ = false;
  QComboBox* preset_ = nullptr;
  QLineEdit* executable_ = nullptr;
  QLineEdit* root_ = nullptr;
  QLabel* hint_ = nullptr;
  QPlainTextEdit* command_ = nullptr;
  QLabel* problem_ = nullptr;
  QPlainTextEdit* summary_ = nullptr;
  QPushButton* copy_ = nullptr;
};

}  // namespace qv::app
