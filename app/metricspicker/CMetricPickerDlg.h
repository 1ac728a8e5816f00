#pragma once
// The counter picker: the objects this system can read, their counters and instances (the running
// processes with their PIDs for Process), a Selected list built up from them or from a built-in set,
// and Open (or Add, when the pick goes into an existing list).

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/metricspicker/MetricPick.h"
#include "metrics/availability/MetricAvailability.h"
#include "metrics/provider/IMetricCatalog.h"
#include "metrics/sets/BuiltinMetricSets.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace qv {
class IMetricProvider;
}

namespace qv::app {

struct MetricPickerContext {
  std::shared_ptr<IMetricProvider> provider;
  bool addMode = false;  // the OK button reads "Add" instead of "Open"
};

class CMetricPickerDlg : public QDialog {
 public:
  CMetricPickerDlg(MetricPickerContext context, QWidget* parent);
  ~CMetricPickerDlg() override;

  // Present after OK.
  const std::optional<MetricPick>& pick() const { return pick_; }
  // The metrics the chosen counters and instances describe now.
  std::vector<MetricDefinition> listedMetrics() const;
  const std::vector<MetricDefinition>& selection() const { return selected_; }

  QListWidget* objectList() const { return objects_; }
  QListWidget* counterList() const { return counters_; }
  QTreeWidget* instanceList() const { return instances_; }
  QListWidget* selectedList() const { return selectedList_; }
  QRadioButton* pinButton() const { return pin_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* okButton() const { return ok_; }
  QLabel* statusLine() const { return status_; }

  void selectObject(const std::u16string& name);
  void addListed();
  void loadSet(const MetricSet& set);

 private:
  void onObjectChanged();
  void onListsChanged();
  void refreshSelected();
  // Lists the objects the selection names that were not listed yet, so each row can say whether this
  // computer has its metric.
  void loadCatalogFor(const std::vector<MetricDefinition>& metrics);
  void finish();

  MetricPickerContext context_;
  std::unique_ptr<IMetricCatalog> catalog_;
  CatalogState catalogState_;
  std::u16string object_;
  std::vector<MetricDefinition> selected_;
  SeriesStyles styles_;
  SavedSetState loaded_;
  std::u16string loadedTitle_;
  std::optional<MetricPick> pick_;
  QListWidget* objects_ = nullptr;
  QListWidget* counters_ = nullptr;
  QTreeWidget* instances_ = nullptr;
  QRadioButton* follow_ = nullptr;
  QRadioButton* pin_ = nullptr;
  QPushButton* add_ = nullptr;
  QListWidget* selectedList_ = nullptr;
  QPushButton* remove_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Runs the picker modally; the pick after OK, else none.
std::optional<MetricPick> showMetricPicker(QWidget* parent, const MetricPickerContext& context);

}  // namespace qv::app
