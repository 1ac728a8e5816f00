#pragma once
// The chart of a metrics tab: one lane per series (or per unit) on a shared time axis, with names,
// current values and statistics beside them. It owns no samples and no state: the samples are read
// from the workspace's metric service and the state lives in the view's workspace entry, looked up by
// the view id at every message, so that it is saved with the workspace and survives the window.

#include <QAbstractScrollArea>
#include <QFont>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/views/metrics/MetricStrokeLayer.h"
#include "app/views/metrics/MetricTextCache.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/series/MetricSample.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

class QPainter;
class QTimer;

namespace qv {
class MetricsDocument;
class MetricService;
struct ViewState;
}  // namespace qv

namespace qv::app {

class IViewHost;

class CMetricsView : public QAbstractScrollArea {
 public:
  static constexpr const char* kWindowClass = "Varnek.MetricsView";
  static constexpr int kRepaintTimerMs = 1000;
  // The header button that toggles live; the window buttons are kSpanCommand - 0 ... - 5.
  static constexpr int kLiveCommand = -1;
  static constexpr int kSpanCommand = -100;
  static constexpr int kSearchRangeCommand = cmd::kMetricsSearchRange;

  struct HeaderButton {
    QRectF rect;
    int command = 0;
  };
  struct LaneRecord {
    QRectF rect;  // left 0, full width
    std::vector<std::size_t> series;
    MetricUnit unit = MetricUnit::Count;
  };

  explicit CMetricsView(IViewHost& host, QWidget* parent = nullptr);
  ~CMetricsView() override;

  void setViewId(std::uint32_t viewId);
  std::uint32_t viewId() const { return viewId_; }
  // Repaints and tells the host, so that the status strip and the saved workspace follow.
  void stateChanged();
  void invalidateIfVisible();
  void setLive(bool live);
  void setSpan(std::int64_t span);
  // -1 in, +1 out.
  void zoom(int direction);
  // A fraction of the span; negative is older.
  void pan(double fraction);
  // The window moves to the oldest sample kept.
  void goToOldest();
  std::optional<std::int64_t> timeAt(double x) const;
  std::optional<std::size_t> seriesAt(double x, double y) const;
  // The selected range, else 30 s either side of the cursor, else none.
  std::optional<std::pair<std::int64_t, std::int64_t>> searchWindow() const;
  std::u16string seriesLabel(std::size_t index) const;
  // What a lane's row shows beside a series' label: its value, or the state in place of one.
  struct SeriesRowTexts {
    std::u16string value;
    std::u16string state;
  };
  static SeriesRowTexts rowTexts(const MetricService& service, const MetricDefinition& metric,
                                 const std::optional<std::int64_t>& cursor, std::int64_t now,
                                 std::int64_t interval);
  // The same for a series of this view now, as the next paint draws it; empty without a document.
  SeriesRowTexts seriesRowTexts(std::size_t index) const;

  // What the last paint left for the mouse.
  const QRectF& plotRect() const { return plot_; }
  const std::vector<HeaderButton>& headerButtons() const { return headerButtons_; }
  const std::vector<LaneRecord>& lanes() const { return lanes_; }
  std::int64_t windowStart() const { return windowStart_; }
  std::int64_t windowEnd() const { return windowEnd_; }
  bool repaintTimerRunning() const;
  // The lane under a screen point, in screen coordinates clipped to the plot's height, with its unit;
  // none off the plot's height or between lanes. A drop of metrics says whether they join it.
  struct LaneAt {
    QRect screen;
    MetricUnit unit = MetricUnit::Count;
  };
  std::optional<LaneAt> laneRectAt(QPoint screen) const;
  // The hovered series' tooltip: its label and counter path, and its name without the alias.
  std::u16string tooltipText(std::optional<std::size_t> series) const;

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  struct Target {
    ViewState* view = nullptr;
    MetricsDocument* document = nullptr;
    MetricService* service = nullptr;
  };
  struct Colors;

  Target target() const;
  std::int64_t oldestSample(const Target& target, std::int64_t now) const;
  void selectSeriesAt(QPointF point);

  void paint(QPainter& painter);
  void paintChart(QPainter& painter, const Target& target, const Colors& colors, double width, double height);
  double drawHeaderButton(QPainter& painter, const Colors& colors, double x, const std::u16string& text,
                          int command, bool active, const QColor* marker);
  void updateScrollBar();

  IViewHost& host_;
  QFont normalFont_;
  QFont smallFont_;
  QFont valueFont_;
  std::uint32_t viewId_ = 0;
  QRectF plot_;
  std::int64_t windowStart_ = 0;
  std::int64_t windowEnd_ = 0;
  std::vector<HeaderButton> headerButtons_;
  std::vector<LaneRecord> lanes_;
  double scrollOffset_ = 0;
  double contentHeight_ = 0;
  double visibleHeight_ = 0;
  bool dragging_ = false;
  bool rangeStarted_ = false;
  double dragStartX_ = 0;
  std::int64_t dragStartTime_ = 0;
  int wheelRemainder_ = 0;
  QTimer* repaintTimer_ = nullptr;
  std::optional<std::size_t> hovered_;
  bool updatingScrollBar_ = false;
  MetricStrokeLayer strokeLayer_;
  std::vector<std::vector<MetricBucket>> laneBuckets_;
  MetricTextCache textCache_;
};

}  // namespace qv::app
