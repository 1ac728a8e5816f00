/*
 * Declares a small modal dialog whose chosen() is meaningful only after it was accepted; until
 * then it holds a default value.
 */
#pragma once
// "Activate When It Fires": one target and for how long.

#include <QDialog>

#include <vector>

#include "app/activationdialog/ActivationDlgContext.h"

class QComboBox;
class QLabel;

namespace qv::app {

// The position is the row in the duration list, so the order matters; the final 0 stands for
// "until revoked".
inline constexpr std::int64_t kActivationDurationsMs[] = {900'000,    1'800'000,  3'600'000,  7'200'000,
                                                          14'400'000, 28'800'000, 86'400'000, 0};

class CActionDlg : public QDialog {
  Q_OBJECT

 public:
  CActionDlg(std::vector<ActivationDlgTarget> targets, QWidget* parent);
  const OnFireActivation& chosen() const { return chosen_; }

  QComboBox* targetList() const { return target_; }
  QComboBox* durationList() const { return duration_; }
  QLabel* messageLine() const { return message_; }

 private:
  void onOk();

  std::vector<ActivationDlgTarget> targets_;
  OnFireActivation chosen_;
  QComboBox* target_ = nullptr;
  QComboBox* duration_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace qv::app
