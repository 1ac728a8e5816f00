#pragma once
// "Conditional Monitoring": the monitors with what they watch and what they do now; adds, edits,
// removes, starts and stops them through the host the main frame fills.

#include <QDialog>

#include <vector>

#include "app/conditionalmonitoring/MonitorsDlgHost.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace qv::app {

class CMonitorsDlg : public QDialog {
  Q_OBJECT

 public:
  CMonitorsDlg(MonitorsDlgHost host, QWidget* parent);

  QLabel* header() const { return header_; }
  QTreeWidget* list() const { return list_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  QPushButton* historyButton() const { return history_; }
  QPlainTextEdit* details() const { return details_; }
  const std::vector<MonitorDefinition>& monitors() const { return monitors_; }

 private:
  void fill();
  void showSelection();
  const MonitorDefinition* selected() const;
  std::u16string temporaryText(const MonitorDefinition& monitor) const;
  void runMonitorDlg(MonitorDefinition monitor);
  void failed(const std::u16string& message);
  void onRemove();
  void onStart();
  void onStop();
  void onHistory();

  MonitorsDlgHost host_;
  std::vector<MonitorDefinition> monitors_;
  QLabel* header_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* history_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
};

// Runs the window modally over `owner` until Close.
void showConditionalMonitoringDlg(QWidget* owner, MonitorsDlgHost host);

}  // namespace qv::app
