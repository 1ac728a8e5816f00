#pragma once
// The small dialog that asks what a Metric Set observes. For a process: the running processes with their
// PIDs, a filter that also takes the name of a process not running yet, and whether to follow the
// process by its name or pin its PID. For an instance (a disk, an interface): the object's instances.
// The entries are read by a catalogue task on the executor; the dialog is usable while it runs.

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/metricspicker/MetricSetBinding.h"
#include "metrics/provider/IMetricCatalog.h"

namespace qv {
class TaskExecutor;
}

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace qv::app {

struct CatalogState;

class CMetricChooseDlg : public QDialog {
 public:
  // Without an executor nothing is read and the status line says so.
  CMetricChooseDlg(const MetricSet& set, std::shared_ptr<IMetricProvider> provider, TaskExecutor* executor,
                   QWidget* parent);
  ~CMetricChooseDlg() override;

  // Closing tells the catalogue task that no window waits for its answer.
  void done(int result) override;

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
  // The task's answer: copied under the results lock, listed, the set's instance preselected.
  void onEntries();
  void fillList();
  void updateHint();
  std::u16string countText() const;  // reading, the entries read, or why none could be
  void acceptChoice();

  MetricSet set_;
  std::shared_ptr<CatalogState> catalog_;
  std::vector<ProcessEntry> entries_;
  std::u16string readMessage_;
  bool entriesRead_ = false;
  std::optional<MetricSetBinding> binding_;
  QLineEdit* filter_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QRadioButton* follow_ = nullptr;
  QRadioButton* pin_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace qv::app
