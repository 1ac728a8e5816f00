#pragma once
// "One-off Window": a range of wall-clock times of the schedule's zone, kept in UTC.

#include <QDialog>

#include <string>

#include "alerts/activation/Schedule.h"
#include "core/time/TimeZoneRules.h"

class QLabel;
class QLineEdit;

namespace qv::app {

class COneOffDlg : public QDialog {
  Q_OBJECT

 public:
  COneOffDlg(const OneOffWindow& window, std::u16string zone, const TimeZoneRules* rules, std::int64_t now,
             QWidget* parent);
  const OneOffWindow& window() const { return window_; }

  QLineEdit* fromEdit() const { return from_; }
  QLineEdit* untilEdit() const { return until_; }
  QLabel* messageLine() const { return message_; }

 private:
  void onOk();

  OneOffWindow window_;
  std::u16string zone_;
  const TimeZoneRules* rules_;
  QLineEdit* from_ = nullptr;
  QLineEdit* until_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace qv::app
