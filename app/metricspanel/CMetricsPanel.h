#pragma once
// The METRICS tool view: every metric series the metric service holds, whoever collects it (the
// panel's own list, Metrics Views, metric alerts, monitors), with its latest value, the statistics and
// a sparkline of the last five minutes, its state and who collects it. The panel holds no data of its
// own; it reads the service's snapshots and reaches the window through its callbacks.

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/metricspanel/MetricsPanelCallbacks.h"
#include "app/views/drag/ViewDrag.h"
#include "ui/toolview/IToolView.h"

class QMenu;
class QTimer;
class QTableView;

namespace qv::app {

class MetricsPanelModel;
class ResultsTable;

class CMetricsPanel : public IToolView, public QWidget {
 public:
  static constexpr const char* kWindowClass = "Varnek.MetricsPanel";
  enum Action : std::int32_t {
    kActionAddCounters = 1,
    kActionHostBasics = 2,
    kActionProcessDiagnostics = 3,
    kActionRemove = 4,
    kActionOpen = 5,
    kActionPause = 6,
    kActionCopy = 7,
    kActionIntervalFirst = 20,  // to 24
    kActionHistoryFirst = 30,   // to 33
  };

  explicit CMetricsPanel(MetricsPanelCallbacks callbacks);
  ~CMetricsPanel() override;

  // Runs the drag of the rows pressed and moved; the drag loop unless a test sets it.
  SourceDragRunner dragRunner;

  std::u16string_view toolKey() const override { return u"metrics"; }
  std::u16string title() const override { return u"Metrics"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return list_ != nullptr ? const_cast<CMetricsPanel*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override;

  // New samples arrived: the rows follow while the panel is shown and live.
  void onNewSamples();
  // Appends the metrics not on the own list yet, while it holds fewer than 64.
  void addToPanelList(const std::vector<MetricDefinition>& metrics);
  // Rebuilds the rows; unless forced, only while live (or while there are none).
  void refresh(bool force = false);
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  bool active() const { return active_; }

  // Selection commands.
  void removeSelected();
  void removeMetrics(const std::vector<std::u16string>& keys);
  void removeStoppedMetrics();
  void openSelection();
  void addSelectionToMetricsView(std::optional<std::uint32_t> viewId);
  void showContextMenu(QPoint screen);
  // Drags the selected rows as metrics; a row that was not selected becomes the only selected one.
  void OnBeginDrag(int row);

  // What the panel shows, for its owner and its tests.
  QTableView* list() const;
  const MetricsPanelModel* model() const { return model_; }
  std::vector<int> selectedRows() const;
  std::u16string statusLine() const;
  // The copied text of the rows: the selected ones, or all without a selection.
  std::u16string copyText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The columns at their widths, widened where a text would be cut.
  void fitColumns();
  void OnCreate();
  std::vector<MetricDefinition> ownList() const;
  std::int64_t ownInterval() const;
  std::int64_t panelTime() const;
  std::vector<MetricDefinition> selectedMetrics() const;
  std::vector<std::u16string> stoppedKeys() const;
  void runMenuCommand(int id, const std::vector<std::pair<std::uint32_t, std::u16string>>& views);
  int statusHeight() const;
  bool trackRowDrag(QEvent* event);

  MetricsPanelCallbacks callbacks_;
  ResultsTable* list_ = nullptr;
  MetricsPanelModel* model_ = nullptr;
  QTimer* statusTimer_ = nullptr;
  bool paused_ = false;
  std::u16string fittedWords_;  // the rows' words the columns were last fitted to
  std::int64_t pausedAt_ = 0;
  bool active_ = false;
  // The metric of the row a left press landed on (empty for none) and where, until the pointer moves
  // far enough to drag it; by key, as the rows may be rebuilt while the button is held.
  std::u16string dragKey_;
  QPoint dragPressedAt_;
  bool dragDone_ = false;      // a drag ran since the press: its release is not a click
  int shownActionState_ = -1;  // whether there were rows and an own list when the header last asked
};

}  // namespace qv::app
