#pragma once
// The launch-command builder: the one-line command that starts a Forensic Mode session on the computer
// under investigation, checked and explained.

#include <QDialog>

#include <functional>

#include "app/forensic/ForensicLaunch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv::app {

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
  QLabel* hintNote() const { return hint_; }
  QPlainTextEdit* summaryEdit() const { return summary_; }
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
