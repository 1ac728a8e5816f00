#pragma once
// "Activation": when an alert or a monitor runs (always, on a schedule of recurring and one-off windows
// in a time zone, or only when activated), whether a Heavy one may run, and what an alert activates when
// it fires. It edits copies, handed back only on OK.

#include <QDialog>

#include <string>
#include <vector>

#include "app/activationdialog/ActivationDlgContext.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace qv::app {

class CActivationDlg : public QDialog {
  Q_OBJECT

 public:
  CActivationDlg(const Activation& activation, const std::vector<OnFireActivation>* onFire,
                 ActivationDlgContext context, QWidget* parent);

  const Activation& activation() const { return activation_; }
  const std::vector<OnFireActivation>& onFire() const { return onFire_; }

  QRadioButton* baseButton(ActivationBase base) const { return bases_[static_cast<std::size_t>(base)]; }
  QComboBox* zoneList() const { return zones_; }
  QTreeWidget* windowList() const { return windows_; }
  QPushButton* addWindowButton() const { return addWindow_; }
  QPushButton* addOneOffButton() const { return addOneOff_; }
  QPushButton* removeWindowButton() const { return removeWindow_; }
  QLabel* statusLine() const { return status_; }
  QCheckBox* heavyBox() const { return heavy_; }
  QGroupBox* onFireGroup() const { return onFireGroup_; }
  QTreeWidget* activationList() const { return activations_; }
  QPushButton* addActivationButton() const { return addActivation_; }
  QPushButton* removeActivationButton() const { return removeActivation_; }
  QLabel* messageLine() const { return message_; }

 private:
  void fillZones();
  void refresh();
  void onAddWindow();
  void onAddOneOff();
  void onRemoveWindow();
  void onAddActivation();
  void onRemoveActivation();
  void onOk();
  ActivationBase checkedBase() const;

  Activation activation_;
  std::vector<OnFireActivation> onFire_;
  ActivationDlgContext context_;
  std::vector<std::u16string> zoneKeys_;  // parallel to the zone list
  std::vector<QRadioButton*> bases_;
  QComboBox* zones_ = nullptr;
  QTreeWidget* windows_ = nullptr;
  QPushButton* addWindow_ = nullptr;
  QPushButton* addOneOff_ = nullptr;
  QPushButton* removeWindow_ = nullptr;
  QLabel* status_ = nullptr;
  QCheckBox* heavy_ = nullptr;
  QGroupBox* onFireGroup_ = nullptr;
  QTreeWidget* activations_ = nullptr;
  QPushButton* addActivation_ = nullptr;
  QPushButton* removeActivation_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace qv::app
