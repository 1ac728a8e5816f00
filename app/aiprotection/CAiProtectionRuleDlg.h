/*
 * Declares a dialog that works on its own copy of a rule: the controls are gathered into a fresh
 * value for checking and preview, and accept alone writes that value back.
 */
#pragma once
// "AI Data Protection Rule": one rule edited with a live check and preview of this rule alone.

#include <QDialog>

#include "ai/protection/AiProtectionRule.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv::app {

class CAiProtectionRuleDlg : public QDialog {
 public:
  CAiProtectionRuleDlg(QWidget* parent, AiProtectionRule rule);

  // Gives the constructor's rule until accept succeeds. The reference is into the dialog, so copy
  // the rule if it must outlive it.
  const AiProtectionRule& rule() const { return rule_; }
  QLineEdit* nameBox() const { return name_; }
  QComboBox* kindList() const { return kind_; }
  QLineEdit* patternBox() const { return pattern_; }
  QLabel* patternLabel() const { return patternLabel_; }
  QCheckBox* matchCaseBox() const { return matchCase_; }
  QLabel* hintLine() const { return hint_; }
  QPlainTextEdit* resultBox() const { return result_; }
  QPushButton* okButton() const { return ok_; }

  void accept() override;

 private:
  void OnInitDialog();
  AiProtectionRule ruleFromControls() const;
  void updateState();
  void testPattern();

  AiProtectionRule rule_;
  // The controls are null only until the constructor has run OnInitDialog; from then on the dialog
  // owns them as its Qt children.
  QLineEdit* name_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLabel* patternLabel_ = nullptr;
  QLineEdit* pattern_ = nullptr;
  QPushButton* test_ = nullptr;
  QLineEdit* replacement_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* enabled_ = nullptr;
  QLabel* hint_ = nullptr;
  QPlainTextEdit* sample_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace qv::app
