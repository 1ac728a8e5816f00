#pragma once
// The "Alert" dialog: one alert's name, severity, trigger (text in a log file or a performance counter
// against a threshold), evidence, notification rhythm and actions. It edits a copy and hands it back only
// when OK passed every check; saving is the caller's business.

#include <QDialog>

#include "alerts/definitions/AlertDefinition.h"
#include "app/alerteditor/AlertEditorContext.h"
#include "app/alerteditor/AlertEditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qv::app {

class CAlertEditorDlg : public QDialog {
  Q_OBJECT

 public:
  CAlertEditorDlg(QWidget* owner, const AlertDefinition& definition, AlertEditorContext context);

  // The edited definition once OK was accepted.
  const AlertDefinition& definition() const { return definition_; }

  QLineEdit* nameBox() const { return name_; }
  QComboBox* severityList() const { return severity_; }
  QCheckBox* enabledBox() const { return enabled_; }
  QRadioButton* textChoice() const { return textChoice_; }
  QRadioButton* counterChoice() const { return counterChoice_; }
  QLineEdit* watchForBox() const { return watchFor_; }
  QCheckBox* regexBox() const { return regex_; }
  QCheckBox* matchCaseBox() const { return matchCase_; }
  QCheckBox* fieldBox() const { return field_; }
  QCheckBox* wholeRecordBox() const { return wholeRecord_; }
  QPushButton* chooseButton() const { return choose_; }
  QLineEdit* thresholdBox() const { return threshold_; }
  QLineEdit* secondsBox() const { return seconds_; }
  QLabel* keptConditionLabel() const { return keptLabel_; }
  QWidget* triggerControls() const { return trigger_; }
  QLineEdit* recordsBeforeBox() const { return recordsBefore_; }
  QLineEdit* recordsAfterBox() const { return recordsAfter_; }
  QCheckBox* eventsBox() const { return events_; }
  QCheckBox* metricsBox() const { return metrics_; }
  QLabel* summaryLine() const { return summary_; }
  QComboBox* notifyList() const { return notify_; }
  QLineEdit* intervalBox() const { return interval_; }
  QLineEdit* cooldownBox() const { return cooldown_; }
  QLabel* messageLine() const { return message_; }
  QLabel* unitLabel() const { return unit_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* activationButton() const { return activationButton_; }

 private:
  void buildControls();
  QWidget* buildTrigger();
  QWidget* buildEvidence();
  QWidget* buildBehaviour();
  void fillControls();
  void readControls();
  void updateDependents();
  void showCounter();
  void onChoose();
  void onTest();
  void onOk();
  void onActivation();
  void connectUpdates();

  AlertDefinition original_;
  AlertDefinition definition_;
  // What the Activation dialog edits; written into the definition on OK.
  Activation activation_;
  std::vector<OnFireActivation> onFire_;
  AlertEditorContext context_;
  AlertEditorForm form_;
  bool filling_ = false;

  QLineEdit* name_ = nullptr;
  QComboBox* severity_ = nullptr;
  QCheckBox* enabled_ = nullptr;
  QWidget* trigger_ = nullptr;
  QLabel* keptLabel_ = nullptr;
  QRadioButton* textChoice_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QLineEdit* watchFor_ = nullptr;
  QPushButton* test_ = nullptr;
  QCheckBox* regex_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* field_ = nullptr;
  QCheckBox* wholeRecord_ = nullptr;
  QLabel* fieldHint_ = nullptr;
  QRadioButton* counterChoice_ = nullptr;
  QLabel* counterLabel_ = nullptr;
  QPushButton* choose_ = nullptr;
  QComboBox* comparison_ = nullptr;
  QLineEdit* threshold_ = nullptr;
  QLabel* unit_ = nullptr;
  QLineEdit* seconds_ = nullptr;
  QLineEdit* recordsBefore_ = nullptr;
  QLineEdit* recordsAfter_ = nullptr;
  QCheckBox* events_ = nullptr;
  QLineEdit* channel_ = nullptr;
  QComboBox* levels_ = nullptr;
  QLineEdit* eventsBefore_ = nullptr;
  QLineEdit* eventsAfter_ = nullptr;
  QCheckBox* metrics_ = nullptr;
  QComboBox* metricSet_ = nullptr;
  QLineEdit* metricsBefore_ = nullptr;
  QLineEdit* metricsAfter_ = nullptr;
  QLabel* summary_ = nullptr;
  QComboBox* notify_ = nullptr;
  QLineEdit* interval_ = nullptr;
  QLineEdit* cooldown_ = nullptr;
  QCheckBox* notifyAction_ = nullptr;
  QCheckBox* trayAction_ = nullptr;
  QCheckBox* soundAction_ = nullptr;
  QCheckBox* foregroundAction_ = nullptr;
  QCheckBox* matchingText_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* activationButton_ = nullptr;
};

// Runs the editor modally over `owner`; true with `definition` replaced when OK was accepted, false and
// `definition` untouched on Cancel, Escape or closing.
bool runAlertEditor(QWidget* owner, AlertDefinition& definition, const AlertEditorContext& context);

}  // namespace qv::app
