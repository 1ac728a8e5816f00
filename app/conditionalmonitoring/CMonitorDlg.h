#pragma once
// "Conditional Monitor": one monitor's name, what it collects or watches, whether it is enabled, and
// its activation. Edits its own copy; nothing is saved before OK.

#include <QDialog>

#include "app/conditionalmonitoring/MonitorsDlgHost.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv::app {

inline constexpr std::uint32_t kMonitorIntervalsMs[] = {250, 1'000, 5'000, 10'000, 30'000, 60'000};

class CMonitorDlg : public QDialog {
  Q_OBJECT

 public:
  CMonitorDlg(MonitorDefinition monitor, const MonitorsDlgHost& host, QWidget* parent);
  const MonitorDefinition& monitor() const { return monitor_; }

  QLineEdit* nameEdit() const { return name_; }
  QRadioButton* metricSetButton() const { return metricSetButton_; }
  QRadioButton* fileButton() const { return fileButton_; }
  QComboBox* metricSetList() const { return metricSets_; }
  QComboBox* intervalList() const { return intervals_; }
  QLineEdit* pathEdit() const { return path_; }
  QCheckBox* enabledBox() const { return enabled_; }
  QLabel* description() const { return description_; }
  QPushButton* activationButton() const { return activation_; }
  QLabel* messageLine() const { return message_; }

 private:
  void readControls();
  void refreshDescription();
  void onBrowse();
  void onActivation();
  void onOk();

  MonitorDefinition monitor_;
  const MonitorsDlgHost& host_;
  QLineEdit* name_ = nullptr;
  QRadioButton* metricSetButton_ = nullptr;
  QRadioButton* fileButton_ = nullptr;
  QComboBox* metricSets_ = nullptr;
  QComboBox* intervals_ = nullptr;
  QLineEdit* path_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* enabled_ = nullptr;
  QLabel* description_ = nullptr;
  QPushButton* activation_ = nullptr;
  QLabel* message_ = nullptr;
};

// "Runs always (while enabled)", "Runs on a schedule: ...", "Runs only when activated".
std::u16string activationDescription(const Activation& activation);

}  // namespace qv::app
