#pragma once
// The "jobs" tab of the bottom panel: this session's background work and, after a restart, the earlier
// sessions' jobs from the history, with filters by type, origin, status and session, sortable columns,
// a details pane for the selected job, Cancel, Go to Origin / Result, Reveal and Clear Completed. It
// never opens the panel by itself; the number of active jobs is its badge. While it is the visible view
// and jobs run, a one-second timer brings progress and durations up to date.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/tableexport/ExportService.h"
#include "jobs/jobexport/JobsExport.h"
#include "jobs/joblist/JobList.h"
#include "jobs/jobtexts/JobFilter.h"
#include "ui/toolview/IToolView.h"

class QComboBox;
class QMenu;
class QPlainTextEdit;
class QTimer;

namespace qv::app {

class JobsModel;
class ResultsTable;

class CJobsView : public IToolView, public QWidget {
 public:
  static constexpr const char* kWindowClass = "Varnek.Jobs";
  static constexpr std::int32_t kActionCancel = 1;
  static constexpr std::int32_t kActionExport = 2;
  static constexpr std::int32_t kActionClearCompleted = 3;
  static constexpr int kTimerMs = 1000;
  enum MenuItem : int {
    kMenuCancel = 1,
    kMenuGoToOrigin = 2,
    kMenuGoToResult = 3,
    kMenuReveal = 4,
    kMenuCopy = 5,
    kMenuCopyCsv = 6,
    kMenuCopyJson = 7,
    kMenuExport = 8,
    kMenuClearCompleted = 9,
  };
  // The drop-down lists, in the strip's order.
  enum FilterList : int { kTypeList = 0, kOriginList = 1, kStatusList = 2, kSessionList = 3 };

  CJobsView();
  ~CJobsView() override;

  // Set by the main frame when it builds the panel; each may be empty.
  std::function<JobList*()> jobs;
  std::function<void()> jobsChanged;
  std::function<void(const std::u16string&)> reveal;
  std::function<bool(const Job&, const JobRef&)> objectExists;
  std::function<void(const Job&, const JobRef&)> goTo;
  std::function<void()> refreshProgress;
  std::function<void(const std::u16string& text, const std::u16string& what)> copyText;
  // The context of a jobs export of a scope; without it a default context at now.
  std::function<JobExportContext(JobExportScope, const JobFilter&, const JobSort&)> exportContext;
  // Hands the export to the window's export service; without it nothing is offered for export.
  std::function<void(JobExportRequest)> exportJobs;
  // Shows a popup at a screen point and returns the chosen id (0 none); tests answer the menu here.
  std::function<int(QMenu& menu, QPoint screen)> menuRunner;

  std::u16string_view toolKey() const override { return u"jobs"; }
  std::u16string title() const override { return u"Jobs"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return list_ != nullptr ? const_cast<CJobsView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override;

  // Rebuilds the rows from the list, keeping the selected jobs selected.
  void refresh();
  // The columns at their widths, widened where a text would be cut.
  void fitColumns();
  // Starts or stops the timer: on while active with running jobs.
  void updateTimer();
  void onTimer();
  bool active() const { return active_; }
  bool timerOn() const;
  std::uint64_t shownRevision() const { return shownRevision_; }
  ResultsTable* list() const { return list_; }
  JobsModel* model() const { return model_; }
  QComboBox* filterList(FilterList which) const { return filters_[which]; }
  QPlainTextEdit* details() const { return details_; }
  const JobFilter& filter() const { return filter_; }
  const JobSort& sort() const { return sort_; }
  // Selected rows in row order.
  std::vector<int> selectedRows() const;
  void selectRow(int row);
  void cancelSelected();
  void clearCompleted();
  void copySelected();
  // The selected jobs as the CSV or JSON export writes them.
  void copySelectedAs(bool json);
  void exportList();
  // The jobs of a scope in the view's order (selected: in row order).
  std::vector<Job> jobsOf(JobExportScope scope) const;
  // Enter or a double click: the result when it exists, else the origin object.
  void openRow(int row);
  void sortByColumn(int column);
  void showContextMenu(QPoint screen);
  void updateDetails();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnCreate();
  void createFilterLists();
  void onFilterChanged();
  void runMenuCommand(int id, const Job* job);
  const Job* selectedJob() const;
  bool refExists(const Job& job, const JobRef& ref) const;
  bool canGoToRef(const Job& job, const JobRef& ref) const;
  JobExportContext contextOf(JobExportScope scope) const;
  bool canExport() const;
  std::u16string goToItemText(std::u16string_view item, const Job* job, const JobRef* ref) const;
  std::u16string revealPathOf(const Job& job) const;

  ResultsTable* list_ = nullptr;
  JobsModel* model_ = nullptr;
  QComboBox* filters_[4] = {nullptr, nullptr, nullptr, nullptr};
  QPlainTextEdit* details_ = nullptr;
  QTimer* timer_ = nullptr;
  JobFilter filter_;
  JobSort sort_;
  std::uint64_t shownRevision_ = UINT64_MAX;
  std::u16string detailsText_;
  bool active_ = false;
};

}  // namespace qv::app
