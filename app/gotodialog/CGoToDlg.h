#pragma once
// The "Go To" dialog of Ctrl+G and Ctrl+Shift+G: a line number, a byte offset or a date and time, one
// box to type it in and a hint line that turns into the error of a bad input. The choices, texts and
// the reading of the input are the model's (GoToDialogModel); this is only its window.

#include <QDialog>

#include <array>
#include <optional>

#include "documents/goto/GoToDialogModel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv::app {

class CGoToDlg : public QDialog {
  Q_OBJECT

 public:
  CGoToDlg(GoToDialogState state, QWidget* parent);

  // Set once "Go" accepted the input.
  const std::optional<GoToResult>& result() const { return result_; }

  QRadioButton* choiceButton(GoToChoice choice) const { return choices_[static_cast<std::size_t>(choice)]; }
  QLineEdit* box() const { return box_; }
  QLabel* hintLine() const { return hint_; }
  QPushButton* goButton() const { return go_; }
  const GoToDialogModel& model() const { return model_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void choose(GoToChoice choice);
  void onGo();
  void onBoxEdited();
  void showHint();
  // The model's reason the input cannot be used, with the input selected for typing it again.
  void showInputError();

  GoToDialogModel model_;
  std::optional<GoToResult> result_;
  std::array<QRadioButton*, 3> choices_{};
  QLineEdit* box_ = nullptr;
  QLabel* hint_ = nullptr;
  QPushButton* go_ = nullptr;
  bool filling_ = false;  // the box is refilled by a choice change, not edited
};

// Runs the dialog modally over `owner`: the result on "Go", nothing on "Cancel".
std::optional<GoToResult> runGoToDialog(const GoToDialogState& state, QWidget* owner);

}  // namespace qv::app
