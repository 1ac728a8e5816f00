#pragma once
// "Recurring Window": the days a window starts on and its times of day.

#include <QDialog>

#include <array>

#include "alerts/activation/Schedule.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qv::app {

class CWindowDlg : public QDialog {
  Q_OBJECT

 public:
  CWindowDlg(const ScheduleWindow& window, QWidget* parent);
  const ScheduleWindow& window() const { return window_; }

  QCheckBox* dayBox(int day) const { return days_[static_cast<std::size_t>(day)]; }
  QLineEdit* fromEdit() const { return from_; }
  QLineEdit* toEdit() const { return to_; }
  QLabel* messageLine() const { return message_; }

 private:
  void onOk();

  ScheduleWindow window_;
  std::array<QCheckBox*, 7> days_{};
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace qv::app
