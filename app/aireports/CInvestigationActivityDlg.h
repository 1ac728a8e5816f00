#pragma once
// "AI Investigation Activity": the investigations of AI clients on the left, the timeline of the selected
// one on the right, the details of the selected call below it, and the report level, the export and the
// end of an investigation at the bottom. It follows new calls and endings once a second, and reads a long
// investigation from its journal in the background.

#include <QDialog>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/reports/InvestigationReportOptions.h"
#include "ai/trace/InvestigationTraceService.h"
#include "app/aireports/ActivityTexts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace qv {
class TaskExecutor;
}

namespace qv::app {

struct InvestigationActivityModel {
  std::shared_ptr<InvestigationTraceService> service;
  TaskExecutor* executor = nullptr;
  std::u16string storageNote;
  ActivityTimeText timeText;
  std::function<void(QWidget*, const InvestigationInfo&, const InvestigationReportOptions&)> exportReport;
};

class CInvestigationActivityDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::size_t kTimelineEvents = 2000;

  CInvestigationActivityDlg(QWidget* owner, const InvestigationActivityModel& model);
  ~CInvestigationActivityDlg() override;

  QTreeWidget* investigationList() const { return investigations_; }
  QTreeWidget* timelineList() const { return timeline_; }
  QPlainTextEdit* detailsText() const { return details_; }
  QComboBox* levelBox() const { return level_; }
  QCheckBox* exactPathsBox() const { return exactPaths_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* endButton() const { return end_; }
  QLabel* countLine() const { return count_; }
  QLabel* descriptionText() const { return description_; }

  void fillInvestigations(bool selectFirst);
  void showTimeline(const std::u16string& id, std::vector<TraceEvent> events, std::uint64_t total,
                    std::uint64_t selectSeq);
  // The timer's step: takes a finished background read, or follows the shown investigation.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One background read of an investigation's events, shared with its task.
  struct Loading {
    std::mutex mutex;
    std::u16string id;
    std::deque<TraceEvent> events;  // the newest kTimelineEvents
    std::uint64_t visited = 0;
    bool done = false;
    bool incomplete = false;
    bool cancel = false;
  };

  void buildControls();
  void applyColumnShares();
  void showInvestigation(const InvestigationInfo& info, bool keepSelected);
  void startLoading(const InvestigationInfo& info);
  void cancelLoading();
  const InvestigationInfo* selectedInvestigation() const;
  const TraceEvent* selectedEvent() const;
  void onInvestigationSelected();
  void onEventSelected();
  void updateButtons();
  void onExport();
  void onCopy();
  void onEnd();

  const InvestigationActivityModel& model_;
  std::vector<InvestigationInfo> investigationsShown_;
  std::vector<TraceEvent> events_;
  std::u16string shownId_;
  std::uint64_t shownTotal_ = 0;
  InvestigationEndReason shownEnd_ = InvestigationEndReason::none;
  std::shared_ptr<Loading> loading_;
  bool filling_ = false;

  QLabel* description_ = nullptr;
  QTreeWidget* investigations_ = nullptr;
  QTreeWidget* timeline_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  QComboBox* level_ = nullptr;
  QCheckBox* exactPaths_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* end_ = nullptr;
  QLabel* count_ = nullptr;
  QTimer* timer_ = nullptr;
};

// The combo box's index as a report level: 0 Summary, 2 Full audit, any other Standard.
InvestigationReportLevel reportLevelOfIndex(int index);

}  // namespace qv::app
