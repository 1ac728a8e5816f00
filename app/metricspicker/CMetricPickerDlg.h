#pragma once
// The counter picker: the objects this system can read, their counters and instances (the running
// processes with their PIDs for Process), read on the task executor while the dialog stays usable; a
// Selected list built up from them or from a Metric Set, which can be saved as a set of its own; and
// Open (or Add, when the pick goes into an existing list).

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/metricsets/MetricSelection.h"
#include "app/metricspicker/MetricPick.h"
#include "core/settings/Settings.h"
#include "metrics/availability/MetricAvailability.h"
#include "metrics/definition/MetricNameDisplay.h"
#include "metrics/provider/IMetricCatalog.h"
#include "metrics/sets/MetricSetStore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace qv {
class IMetricProvider;
class TaskExecutor;
}  // namespace qv

namespace qv::app {

struct CatalogState;
enum class CatalogNotice : std::uint8_t;

struct MetricPickerContext {
  std::shared_ptr<IMetricProvider> provider;
  TaskExecutor* executor = nullptr;      // where the catalogue is read
  MetricSetStore* store = nullptr;       // none: the built-in sets only
  bool addMode = false;                  // the OK button reads "Add" instead of "Open"
  WindowPlacement* placement = nullptr;  // read at start, written when the dialog ends; may be absent
  MetricNameDisplay nameDisplay = MetricNameDisplay::System;
  std::function<void(MetricNameDisplay)> onNameDisplay;  // told of a change of Show names; may be empty
};

class CMetricPickerDlg : public QDialog {
 public:
  CMetricPickerDlg(MetricPickerContext context, QWidget* parent);
  ~CMetricPickerDlg() override;

  // Present after OK.
  const std::optional<MetricPick>& pick() const { return pick_; }
  // The metrics the chosen counters and instances describe now.
  std::vector<MetricDefinition> listedMetrics() const;
  const std::vector<MetricDefinition>& selection() const { return selection_.metrics(); }
  const MetricSelection& metricSelection() const { return selection_; }

  QComboBox* setList() const { return sets_; }
  QPushButton* loadButton() const { return load_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* saveAsButton() const { return saveAs_; }
  QPushButton* manageButton() const { return manage_; }
  QLineEdit* findEdit() const { return find_; }
  QComboBox* nameDisplayList() const { return nameDisplay_; }
  QListWidget* objectList() const { return objects_; }
  QListWidget* counterList() const { return counters_; }
  QListWidget* instanceList() const { return instances_; }
  QLabel* instanceCaption() const { return instanceCaption_; }
  QTreeWidget* selectedList() const { return selectedList_; }
  QLabel* selectedCaption() const { return selectedCaption_; }
  QRadioButton* pinButton() const { return pin_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* okButton() const { return ok_; }
  QLabel* statusLine() const { return status_; }
  QLabel* hintLine() const { return hint_; }
  QLabel* listedLine() const { return listedLine_; }

  // By this system's name of the object.
  void selectObject(const std::u16string& name);
  void addToSelection();

  // Saves the placement and closes the catalogue state, whichever way the dialog ends.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onCatalogNotice(CatalogNotice notice, std::uint64_t generation);
  void onCatalogObjects();
  void onCatalogItems(std::uint64_t generation);
  void onAvailability();
  void OnObjectChanged();
  void onListsChanged();
  // The Object list under the Find text, then the Counter and Instance lists.
  void fillObjectList();
  void fillCounterLists();
  void onNameDisplayChanged(int index);
  bool matchesFind(const CatalogEntry& entry) const;
  // The hint of the lists for the metrics they describe; empty when there is none.
  std::u16string listsHint(const std::vector<MetricDefinition>& metrics, bool truncated) const;
  void refreshSelected();
  std::u16string selectedTooltip(const MetricDefinition& metric, MetricAvailability state) const;
  std::vector<std::size_t> chosenRows() const;
  void updateButtons();
  // Asks the executor for the objects of selected metrics still "checking", 16 at a time.
  void requestAvailability();

  // The Metric Set list and what works on the loaded set.
  void fillSetList(const std::u16string& selectId);
  void onSetChanged(int index);
  void showSetDescription();
  std::optional<MetricSet> chosenSet();
  // Binds the set to a process or an instance when it asks for one and loads it; true when loaded.
  bool loadSet(const MetricSet& set);
  void loadChosenSet();
  void saveLoadedSet();
  void saveSelectionAs();
  void showManageMenu();
  void renameChosenSet(const MetricSet& set);
  void duplicateChosenSet(const MetricSet& set);
  void deleteChosenSet(const MetricSet& set);
  // The menu of the Selected rows at a screen point; with colorsOnly only the series colour items.
  void showRowMenu(const QPoint& screen, bool colorsOnly = false);
  void nameSelectedRow();
  void chooseProcessForRows();

  void finish();
  // The chosen metrics with their title, styles and the set they were loaded from.
  MetricPick pickedSelection() const;
  void finishWithSelection();
  // Followed by name or pinned to a PID.
  static bool hasProcessPolicy(const MetricDefinition& metric);
  // The object whose counters are shown is the one named "Process" in English.
  bool shownIsProcess() const;
  // One metric of the lists; `displayName` is the instance as the name shows it.
  static MetricDefinition makeListedMetric(const CatalogEntry& object, const CatalogEntry& counter,
                                           const std::u16string& instance, MetricPolicy policy,
                                           std::uint32_t pid, const std::u16string& displayName);

  MetricPickerContext context_;
  std::unique_ptr<MetricSetStore> ownStore_;
  MetricSelection selection_;
  std::shared_ptr<CatalogState> catalog_;
  qv::CatalogState known_;  // what is known for the availability of selected metrics
  MetricNameDisplay nameMode_ = MetricNameDisplay::System;
  std::vector<std::u16string> askedObjects_;
  bool processesAsked_ = false;
  std::u16string object_;
  std::vector<CatalogEntry> objectEntries_;
  std::vector<CatalogEntry> counterEntries_;
  std::vector<std::u16string> instanceNames_;
  std::vector<ProcessEntry> processes_;
  std::vector<std::u16string> setIds_;
  int setPosition_ = 1;
  std::optional<MetricPick> pick_;
  QComboBox* sets_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* saveAs_ = nullptr;
  QPushButton* manage_ = nullptr;
  QLineEdit* find_ = nullptr;
  QComboBox* nameDisplay_ = nullptr;
  QListWidget* objects_ = nullptr;
  QListWidget* counters_ = nullptr;
  QListWidget* instances_ = nullptr;
  QLabel* instanceCaption_ = nullptr;
  QRadioButton* follow_ = nullptr;
  QRadioButton* pin_ = nullptr;
  QPushButton* add_ = nullptr;
  QLabel* listedLine_ = nullptr;  // the first metric the lists describe, its unit and their count
  QLabel* selectedCaption_ = nullptr;
  QTreeWidget* selectedList_ = nullptr;
  QPushButton* chooseProcess_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* clear_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Runs the picker modally; the pick after OK, else none. Without a provider or an executor there is
// nothing to pick from and no dialog.
std::optional<MetricPick> showMetricPicker(QWidget* parent, const MetricPickerContext& context);

}  // namespace qv::app
