#pragma once
// The small dialog that asks what a Metric Set observes. For a process: the running processes with their
// PIDs, a filter that also takes the name of a process not running yet, and whether to follow the
// process by its name or pin its PID. For an instance (a disk, an interface): the object's instances.

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/metricspicker/MetricSetBinding.h"
#include "metrics/provider/IMetricCatalog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace qv::app {

class CMetricChooseDlg : public QDialog {
 public:
  CMetricChooseDlg(const MetricSet& set, std::shared_ptr<IMetricProvider> provider, QWidget* parent);

  // Present after OK.
  const std::optional<MetricSetBinding>& binding() const { return binding_; }
  // The binding the controls describe now; none when they describe none.
  std::optional<MetricSetBinding> currentBinding() const;

  QLineEdit* filterEdit() const { return filter_; }
  QTreeWidget* list() const { return list_; }
  QRadioButton* pinButton() const { return pin_; }
  QLabel* statusLine() const { return status_; }

 private:
  bool processMode() const { return set_.binding == 1; }
  void readEntries();
  void fillList();
  void updateHint();
  std::u16string countText() const;  // the entries read, or why none could be
  void acceptChoice();

  MetricSet set_;
  std::shared_ptr<IMetricProvider> provider_;
  std::vector<ProcessEntry> entries_;
  std::u16string readMessage_;
  std::optional<MetricSetBinding> binding_;
  QLineEdit* filter_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QRadioButton* follow_ = nullptr;
  QRadioButton* pin_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace qv::app
