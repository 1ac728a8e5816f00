// The paint of a Metrics View: header, lanes with their axes, series and labels, and the time axis.
// Nothing is kept between paints but what the mouse needs, the buffer the strokes are drawn into, the
// storage of the lanes' buckets and the texts laid out for the last paint.

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "app/views/logview/IViewHost.h"
#include "app/views/metrics/CMetricsView.h"
#include "app/views/metrics/MetricLanes.h"
#include "app/views/metrics/MetricTextCache.h"
#include "app/views/metrics/MetricValueAxis.h"
#include "app/views/metrics/MetricsTimeWindow.h"
#include "app/views/render/RenderContext.h"
#include "core/base/Format.h"
#include "core/time/DurationTicksText.h"
#include "core/time/TimeValue.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "metrics/units/TimeAxisTicks.h"
#include "search/describe/MetricValueText.h"
#include "ui/base/QtText.h"
#include "ui/theme/PackRgb.h"
#include "workspace/model/ViewState.h"

namespace qv::app {

// Turns the view's workspace state and the service's samples into one frame. Control runs from
// paintEvent() to paint(), which picks the colours and looks up the target, then to paintChart(),
// which draws the header, works out the time window and the lane geometry, and goes down the lanes
// before it draws the time axis. On the way it refills headerButtons_, lanes_, plot_ and the
// window bounds, which the mouse code reads later. The scroll bar is updated last, because the
// content and visible heights come out of the chart paint. Texts are measured and drawn through
// one shared text cache.
struct CMetricsView::Colors {
  QColor background, text, secondary, surface, grid, selection, live, paused, warning;
  bool dark = false;
};

namespace {

// The chart's geometry is tied to these two heights: the literal 52 taken from the view's height
// in paintChart() is their sum, and the lane clip at 31 and the first lane at 33 lie just below
// the header. Change them together.
constexpr double kMetricsHeaderHeight = 30;
constexpr double kMetricsAxisHeight = 22;
// How far a stroke may reach past its lane's plot area: half the widest line and its outline.
constexpr double kStrokeMargin = 4;

// Takes a colour packed as red, green, blue from the high byte down: 0x264F78 becomes 38, 79, 120.
// Bits above the low 24 are ignored, so opacity comes from alpha alone.
QColor metricsRgb(std::uint32_t rgb, double alpha = 1) {
  QColor c(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
           static_cast<int>(rgb & 0xFF));
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

// Replaces the colour's opacity, it does not multiply it. The light theme's selection has alpha
// 0.25, so fading it to 0.55 makes it denser, not fainter.
QColor metricsFaded(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

double metricsTextWidth(MetricTextCache& cache, const QFont& font, const std::u16string& text) {
  return cache.width(font, ui::toQString(text));
}

// Local wall-clock time of a tick value.
std::u16string metricsTimeText(std::int64_t ticks, bool seconds) {
  // The tick count is moved to the 1970 epoch and cut to whole milliseconds, then read as UTC and
  // converted, so the text follows the machine's time zone and its daylight saving at that moment.
  const QDateTime time =
      QDateTime::fromMSecsSinceEpoch((ticks - kTicksTo1970) / kTicksPerMillisecond, Qt::UTC).toLocalTime();
  return ui::fromQString(time.toString(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm")));
}

void drawMetricsText(MetricTextCache& cache, QPainter& painter, const QFont& font, const QColor& color,
                     const QRectF& box, const std::u16string& text,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  painter.setPen(color);
  cache.draw(painter, font, box, ui::toQString(text), align);
}

// A coordinate on the nearest device pixel edge.
double metricsSnapped(double value, double ratio) {
  // At ratio 1.5, 10.3 is 15.45 device pixels, which rounds to 15 and comes back as 10.
  return std::round(value * ratio) / ratio;
}

// A rectangle whose edges lie on device pixels, filled without smoothing: smoothing changes none of
// its pixels and sends every fill through the rasteriser, dozens of them per lane.
void fillMetricsPixels(QPainter& painter, const QRectF& rect, const QColor& color) {
  // The caller's smoothing is put back afterwards, since paint() turns it on for the whole frame
  // and the rounded buttons, dots and thin series lines rely on it.
  const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(rect, color);
  painter.setRenderHint(QPainter::Antialiasing, smooth);
}

// Rules one point thick along a row or a column, on whole device pixels: an antialiased line between
// two rows blends every pixel of both one at a time, and looks no different. Their ends are on whole
// pixels too.
void drawMetricsRow(QPainter& painter, double x0, double x1, double y, const QColor& color, double ratio) {
  // The thickness is a whole number of device pixels and at least one: ratio 1.25 gives one pixel,
  // ratio 1.5 gives two. At ratio 2 a rule at y = 30 starts at device row 59 and covers rows 59
  // and 60, centred on the coordinate.
  const double thickness = std::max(1.0, std::round(ratio)) / ratio;
  const double left = metricsSnapped(x0, ratio);
  fillMetricsPixels(
      painter,
      QRectF(left, std::round((y - 0.5) * ratio) / ratio, metricsSnapped(x1, ratio) - left, thickness),
      color);
}

void drawMetricsColumn(QPainter& painter, double x, double y0, double y1, const QColor& color, double ratio) {
  const double thickness = std::max(1.0, std::round(ratio)) / ratio;
  const double top = metricsSnapped(y0, ratio);
  fillMetricsPixels(
      painter, QRectF(std::round((x - 0.5) * ratio) / ratio, top, thickness, metricsSnapped(y1, ratio) - top),
      color);
}

// Labels are 13 high and keep a gap of one on each side. With a label drawn at 40 to 53, a new one
// at 53 collides and one at 54 does not; above it, 27 collides and 26 does not.
bool labelOverlaps(const std::vector<std::pair<double, double>>& drawn, double y) {
  return std::any_of(drawn.begin(), drawn.end(),
                     [y](const auto& other) { return y < other.second + 1 && y + 13 > other.first - 1; });
}

// The newest sample the service keeps for the series; none before the first.
std::optional<MetricSample> latestSampleOf(const MetricService& service, std::u16string_view key) {
  const std::optional<MetricSeriesInfo> info = service.series(key);
  return info ? info->newest : std::nullopt;
}

}  // namespace

void CMetricsView::paintEvent(QPaintEvent*) {
  // A scroll area shows its content in the viewport widget, so the painter must be opened on that
  // and not on the view itself.
  QPainter painter(viewport());
  paint(painter);
}

double CMetricsView::drawHeaderButton(QPainter& painter, const Colors& colors, double x,
                                      const std::u16string& text, int command, bool active,
                                      const QColor* marker) {
  // The extra width holds the left inset and the right margin. For a text 40 wide the button is 54
  // and its text box runs from 7 to 50; with a marker it is 64 and the box runs from 15 to 60,
  // leaving room for the bar.
  const double width = metricsTextWidth(textCache_, normalFont_, text) + (marker != nullptr ? 24 : 14);
  const QRectF rect(x, 5, width, 20);
  painter.setPen(Qt::NoPen);
  painter.setBrush(active ? colors.selection : colors.surface);
  painter.drawRoundedRect(rect, 4, 4);
  if (marker != nullptr) painter.fillRect(QRectF(x + 6, 10, 3, 10), *marker);
  const double textLeft = x + (marker != nullptr ? 15 : 7);
  // The range search is a command of the main frame that this window does not offer yet: greyed.
  const QColor& ink = command == kSearchRangeCommand ? colors.secondary : colors.text;
  drawMetricsText(textCache_, painter, normalFont_, ink, QRectF(textLeft, 7, x + width - 4 - textLeft, 18),
                  text);
  // The rectangle is recorded as drawn, so a click is tested against what the user sees. The
  // returned right edge lets the caller place the next button without knowing the text's width.
  headerButtons_.push_back(HeaderButton{rect, command});
  return x + width;
}

void CMetricsView::paint(QPainter& painter) {
  const RenderContext* context = host_.renderContext();
  Colors colors;
  // Without a render context the light colours are used, so the view can paint before the host has
  // one.
  const bool dark = context != nullptr ? context->palette.dark != 0 : false;
  colors.dark = dark;
  colors.background = context != nullptr ? toQColor(context->palette.colors[kViewBackground])
                                         : metricsRgb(dark ? 0x1E1E1E : 0xFFFFFF);
  colors.text = metricsRgb(dark ? 0xD4D4D4 : 0x1F2328);
  colors.secondary = metricsRgb(dark ? 0x6E7681 : 0x8C959F);
  colors.surface = metricsRgb(dark ? 0x252526 : 0xF6F8FA);
  colors.grid = metricsRgb(dark ? 0x3C3C3C : 0xD0D7DE);
  colors.selection = dark ? metricsRgb(0x264F78, 0.85) : metricsRgb(0x0969DA, 0.25);
  colors.live = metricsRgb(dark ? 0x3FB950 : 0x1A7F37);
  colors.paused = metricsRgb(dark ? 0xD29922 : 0xBF8700);
  colors.warning = metricsRgb(dark ? 0xF14C4C : 0xCF222E);
  // The background has to be opaque: it fills the whole viewport before anything else, and its
  // channels later decide the series palette and which series need an outline.
  colors.background.setAlphaF(1);

  const double width = viewport()->width();
  const double height = viewport()->height();
  painter.fillRect(QRectF(0, 0, width, height), colors.background);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Cleared before the target is looked up, so a view without a source leaves no buttons or lanes
  // from an earlier frame for the mouse to hit.
  headerButtons_.clear();
  lanes_.clear();
  const Target t = target();
  if (t.view == nullptr) {
    drawMetricsText(textCache_, painter, normalFont_, colors.secondary, QRectF(24, 24, width - 48, 36),
                    u"No metric source.");
    // Zero heights keep updateScrollBar() below from working with the extent of the chart painted
    // before.
    contentHeight_ = visibleHeight_ = 0;
  } else {
    paintChart(painter, t, colors, width, height);
  }
  textCache_.endPaint();
  updateScrollBar();
}

CMetricsView::SeriesRowTexts CMetricsView::rowTexts(const MetricService& service,
                                                    const MetricDefinition& metric,
                                                    const std::optional<std::int64_t>& cursor,
                                                    std::int64_t now, std::int64_t interval) {
  std::optional<MetricSample> sample;
  // With a cursor the row shows the sample the service gives for that time; without one it shows
  // the newest kept.
  if (cursor) {
    sample = service.sampleAt(metric.key, *cursor);
  } else {
    sample = latestSampleOf(service, metric.key);
  }
  SeriesRowTexts texts;
  if (!sample)
    texts.state = u"no sample yet";
  else if (sample->quality == MetricQuality::Valid)
    texts.value = formatMetricValue(sample->value, metric.unit);
  else
    texts.state = std::u16string(metricValueStateName(sample->quality));
  // Age is judged for the newest sample alone, as a sample under the cursor is expected to be old.
  // At an interval of 1 s a sample exactly 3 s old still passes. A valid value stays beside the
  // word, while a quality state set above is replaced by it.
  if (!cursor && sample && now - sample->time > 3 * interval) texts.state = u"stale";
  return texts;
}

void CMetricsView::paintChart(QPainter& painter, const Target& t, const Colors& colors, double width,
                              double height) {
  const MetricsViewState& state = t.view->metrics;
  const MetricsDocument& document = *t.document;
  const MetricService& service = *t.service;
  const std::vector<MetricDefinition>& metrics = document.metrics();
  // The clock is read once, so the window, the stale tests and the fallback for the oldest sample
  // agree within a frame.
  const std::int64_t now = service.now();
  const MetricTimeWindow window = metricTimeWindow(state, now);
  windowStart_ = window.start;
  windowEnd_ = window.end;
  // Widened before the multiplication, so that the product is computed in 64 bits.
  const std::int64_t interval = static_cast<std::int64_t>(document.intervalMs()) * kTicksPerMillisecond;

  // Header: live button, window buttons, then the range or the cursor.
  double x = 8;
  x = drawHeaderButton(painter, colors, x, state.live ? u"LIVE" : u"PAUSED - Go Live", kLiveCommand, false,
                       state.live ? &colors.live : &colors.paused) +
      10;
  static constexpr std::array<std::u16string_view, 6> kLengthTexts = {u"30 s",   u"1 min",  u"5 min",
                                                                      u"15 min", u"30 min", u"60 min"};
  // One index ties the text, the command and the length together: i = 2 draws "5 min", sends -102
  // and is shown active when the span equals kMetricWindowLengths[2]. Reordering one list means
  // reordering the other, and whatever decodes the command.
  for (std::size_t i = 0; i < kLengthTexts.size(); ++i)
    x = drawHeaderButton(painter, colors, x, std::u16string(kLengthTexts[i]),
                         kSpanCommand - static_cast<int>(i), state.span == kMetricWindowLengths[i], nullptr) +
        3;
  x += 8;
  // A selected range takes the place of the cursor here, and only a range brings the search button
  // with it.
  if (state.range) {
    const std::u16string text = format(u"{} - {}  ({})", metricsTimeText(state.range->first, true),
                                       metricsTimeText(state.range->second, true),
                                       formatDurationTicks(state.range->second - state.range->first));
    const double w = metricsTextWidth(textCache_, normalFont_, text);
    drawMetricsText(textCache_, painter, normalFont_, colors.text, QRectF(x, 8, w + 4, 22), text);
    x += w + 4 + 10;
    x = drawHeaderButton(painter, colors, x, u"Search logs in this range...", kSearchRangeCommand, false,
                         nullptr) +
        8;
  } else if (state.cursor) {
    const std::u16string text = u"cursor " + metricsTimeText(*state.cursor, true);
    const double w = metricsTextWidth(textCache_, normalFont_, text);
    drawMetricsText(textCache_, painter, normalFont_, colors.text, QRectF(x, 8, w + 4, 22), text);
    x += w + 4 + 10;
  }

  // Status on the right.
  std::optional<std::int64_t> newest;
  std::optional<std::int64_t> earliest;
  // Both ends are taken over all metrics of the document, hidden ones too. The view therefore
  // counts as stale only when its freshest series is late; a single lagging series is marked in
  // its own row.
  for (const MetricDefinition& metric : metrics)
    if (const auto span = service.retainedRange(metric.key)) {
      newest = newest ? std::max(*newest, span->second) : span->second;
      earliest = earliest ? std::min(*earliest, span->first) : span->first;
    }
  std::u16string status = format(u"every {}  \u00B7  {} metric{}", formatDurationTicks(interval),
                                 metrics.size(), metrics.size() == 1 ? u"" : u"s");
  if (!newest)
    status += u"  \u00B7  waiting for the first samples";
  else if (now - *newest > 3 * interval)
    status += u"  \u00B7  stale: no sample for " + formatDurationTicks(now - *newest);
  const double statusWidth = metricsTextWidth(textCache_, normalFont_, status);
  // The status gives way to the buttons: it is left out when its left edge would reach the end of
  // what was drawn from the left.
  if (width - statusWidth - 10 > x)
    drawMetricsText(textCache_, painter, normalFont_, colors.secondary,
                    QRectF(width - statusWidth - 10, 8, statusWidth + 4, 22), status,
                    Qt::AlignRight | Qt::AlignVCenter);
  drawMetricsRow(painter, 0, width, kMetricsHeaderHeight, colors.grid, devicePixelRatioF());

  // Lanes, colours and geometry.
  const std::vector<MetricLane> lanes = buildMetricLanes(metrics, state.hidden, document.styles().overlay);
  const std::uint32_t background = ui::packRgb(static_cast<float>(colors.background.redF()),
                                               static_cast<float>(colors.background.greenF()),
                                               static_cast<float>(colors.background.blueF()));
  // Three channels of 0 to 1 are added: 0x1E1E1E gives about 0.35 and is dark, white gives 3. The
  // painted background decides, not the palette's dark flag.
  const bool darkBackground =
      colors.background.redF() + colors.background.greenF() + colors.background.blueF() < 1.2;
  // Indexed by the metric's place in the document, not by its place in a lane, so look-ups below
  // go through lane.series[k].
  const std::vector<std::uint32_t> seriesColors =
      assignSeriesColors(metrics, document.styles(), lanes, metricAutoPalette(darkBackground));
  // The label column takes 27 percent of the width within limits: 216 at a width of 800, 170 below
  // about 630 and 290 above about 1074.
  const double column = std::clamp(0.27 * width, 170.0, 290.0);
  const double plotRight = width - 14;
  const double available = height - 52;
  const auto n = static_cast<double>(lanes.size());
  // Lanes share the height evenly, each followed by a gap of 6, until they would drop below 64.
  // With 500 available, 4 lanes are 119 high and fill it exactly; 10 lanes would get 44, so they
  // take 64, the content is 700 and the view scrolls by up to 200.
  const double laneHeight = lanes.empty() ? 0 : std::max(64.0, (available - 6 * n) / n);
  contentHeight_ = n * (laneHeight + 6);
  visibleHeight_ = available;
  // The offset is clamped on each chart paint because hiding series or enlarging the window can
  // shorten the content beneath it.
  scrollOffset_ = std::clamp(scrollOffset_, 0.0, std::max(0.0, contentHeight_ - available));
  const double plotWidth = std::max(0.0, plotRight - column);
  plot_ = QRectF(QPointF(column, kMetricsHeaderHeight), QPointF(plotRight, height - kMetricsAxisHeight));
  const double ratio = devicePixelRatioF();
  // One bucket per device pixel column: a plot 600 wide at ratio 2 asks for 1200. The lower limit
  // of 1 also keeps the division for bucketWidth valid when the plot has no width.
  const auto buckets = static_cast<std::uint32_t>(
      std::clamp(static_cast<std::int64_t>(plotWidth * ratio), std::int64_t{1}, std::int64_t{4000}));
  const double bucketWidth = plotWidth / buckets;
  const std::vector<std::int64_t> ticks = timeAxisTicks(window.start, window.end, plotWidth, 78);
  const double span = static_cast<double>(window.end - window.start);
  const auto xOf = [&](std::int64_t time) {
    return column + static_cast<double>(time - window.start) / span * plotWidth;
  };
  painter.save();
  // Lanes scrolled partly out must not paint over the header or the time axis. The clip ends with
  // the restore after the loop, since the axis is drawn outside it.
  painter.setClipRect(QRectF(QPointF(0, 31), QPointF(width, height - kMetricsAxisHeight)));
  const std::int64_t oldest = earliest.value_or(now);
  // Kept from lane to lane: a series' strokes are thousands of lines.
  std::vector<QLineF> tickRules;
  std::vector<QLineF> lines;
  std::vector<QPointF> dots;

  for (std::size_t li = 0; li < lanes.size(); ++li) {
    const MetricLane& lane = lanes[li];
    const double top = 33 - scrollOffset_ + static_cast<double>(li) * (laneHeight + 6);
    const double bottom = top + laneHeight;
    // Recorded before the visibility test, so lanes_ has an entry for each lane in order, those
    // scrolled out of sight included.
    lanes_.push_back(LaneRecord{QRectF(QPointF(0, top), QPointF(width, bottom)), lane.series, lane.unit});
    if (bottom < kMetricsHeaderHeight || top > height - kMetricsAxisHeight) continue;
    const QRectF area(QPointF(column, top + 6), QPointF(plotRight, bottom - 8));
    const bool selectedHere = state.selected && std::find(lane.series.begin(), lane.series.end(),
                                                          *state.selected) != lane.series.end();
    if (selectedHere)
      painter.fillRect(QRectF(QPointF(0, top), QPointF(column - 6, bottom)), colors.selection);
    // The rule lies in the middle of the gap of 6 between two lanes.
    drawMetricsRow(painter, 0, width, bottom + 3, colors.grid, ratio);

    // Kept from paint to paint: a lane's buckets are a few thousand each.
    std::vector<std::vector<MetricBucket>>& laneBuckets = laneBuckets_;
    // The storage grows and does not shrink, so entries past this lane's series may still hold
    // another lane's buckets. Loops over it must stop at lane.series.size().
    if (laneBuckets.size() < lane.series.size()) laneBuckets.resize(lane.series.size());
    // The infinities let the first value set both ends. They remain if no bucket has a value,
    // which is why hasData goes to the axis with them.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool hasData = false;
    for (std::size_t k = 0; k < lane.series.size(); ++k) {
      service.buckets(metrics[lane.series[k]].key, window.start, window.end, buckets, laneBuckets[k]);
      for (const MetricBucket& b : laneBuckets[k])
        if (b.hasValue) {
          hasData = true;
          lo = std::min(lo, b.minimum);
          hi = std::max(hi, b.maximum);
        }
    }
    // The series of a lane share one axis, built from their joint extremes, so their heights can
    // be compared.
    const MetricAxis axis = metricValueAxis(lane.unit, lo, hi, hasData, state.fit, laneHeight > 110 ? 4 : 2);
    const auto yOf = [&](double v) {
      // Linear, with larger values higher up: on an axis of 0 to 100 over an area 100 high ending
      // at 200, the value 25 lands at 175.
      return area.bottom() - (v - axis.bottom) / (axis.top - axis.bottom) * area.height();
    };

    // Without any sample, oldest is merely the current time, so earliest is tested as well;
    // otherwise the time before now could be shaded as lacking data.
    if (earliest && oldest > window.start && oldest < window.end) {
      const double edge = xOf(oldest);
      painter.fillRect(QRectF(QPointF(area.left(), area.top()), QPointF(edge, area.bottom())),
                       colors.surface);
      const std::u16string noData = u"no earlier data";
      const double w = metricsTextWidth(textCache_, smallFont_, noData);
      const double mid = area.center().y();
      if (edge - area.left() > w + 80)
        drawMetricsText(textCache_, painter, smallFont_, colors.secondary,
                        QRectF(QPointF(edge - w - 8, mid - 7), QPointF(edge - 4, mid + 7)), noData,
                        Qt::AlignRight | Qt::AlignVCenter);
    }

    std::vector<double> gridValues(axis.grid.rbegin(), axis.grid.rend());
    // The two end values go first so that they win the room for labels. A grid of 0, 25, 50, 75,
    // 100 is reversed and then becomes 100, 0, 75, 50, 25; a middle label that collides is the one
    // dropped.
    if (gridValues.size() > 2) std::rotate(gridValues.begin() + 1, gridValues.end() - 1, gridValues.end());
    std::vector<std::pair<double, double>> drawnLabels;
    for (double v : gridValues) {
      const double y = yOf(v);
      drawMetricsRow(painter, area.left(), area.right(), y, metricsFaded(colors.grid, 0.7), ratio);
      double labelTop = y - 13;
      // A label sits above its rule unless that would leave the plot area, as at the topmost rule;
      // then it goes below.
      if (labelTop < area.top() - 1) labelTop = y + 1;
      // Only the label is skipped; its rule has been drawn already.
      if (labelOverlaps(drawnLabels, labelTop)) continue;
      drawnLabels.emplace_back(labelTop, labelTop + 13);
      drawMetricsText(textCache_, painter, smallFont_, colors.secondary,
                      QRectF(QPointF(area.left() + 3, labelTop), QPointF(area.left() + 120, labelTop + 13)),
                      formatMetricValue(v, lane.unit));
    }
    // The ticks' rules as one-column strokes on the rules' whole pixels: a translucent fill of a
    // single column goes to the rasteriser row by row, a hundred times a lane.
    tickRules.clear();
    const double ruleWidth = std::max(1.0, std::round(ratio));
    const double ruleTop = metricsSnapped(area.top(), ratio);
    const double ruleBottom = metricsSnapped(area.bottom(), ratio);
    for (std::int64_t tick : ticks) {
      // The centre of the stroke, not its edge: at ratio 1 a tick at 100 rounds to column 100 and
      // gives 100.5, so a stroke one wide fills that column exactly. It is the column
      // drawMetricsColumn() picks for the axis mark below.
      const double ruleX = (std::round((xOf(tick) - 0.5) * ratio) + ruleWidth / 2) / ratio;
      tickRules.emplace_back(QPointF(ruleX, ruleTop), QPointF(ruleX, ruleBottom));
    }
    strokeLayer_.draw(painter, area.adjusted(-kStrokeMargin, -kStrokeMargin, kStrokeMargin, kStrokeMargin),
                      ratio, tickRules, metricsFaded(colors.grid, 0.45), ruleWidth / ratio);
    if (state.range) {
      const double a = std::clamp(xOf(state.range->first), area.left(), area.right());
      const double b = std::clamp(xOf(state.range->second), area.left(), area.right());
      // A range wholly outside the window has both ends clamped to the same edge and draws
      // nothing.
      if (a < b)
        painter.fillRect(QRectF(QPointF(a, area.top()), QPointF(b, area.bottom())),
                         metricsFaded(colors.selection, 0.55));
    }

    // At one sample a second, 60 minutes are 3600 samples, dense over 1200 buckets, while 30 s are
    // only 30 and are drawn smoothed. The interval is tested first because it is the divisor.
    const bool denseSamples = interval > 0 && (window.end - window.start) / interval >= buckets;
    for (std::size_t k = 0; k < lane.series.size(); ++k) {
      const std::size_t index = lane.series[k];
      const std::vector<MetricBucket>& bs = laneBuckets[k];
      const double lineWidth = state.selected && *state.selected == index ? 2 : 1.5;
      const std::uint32_t rgb = seriesColors[index];
      // One batch of lines and one of dots per pass: a 60-minute window at one bucket per pixel
      // column is thousands of strokes, and flat ends spare the rasteriser a curve at each of them.
      const auto drawSeriesPath = [&](const QColor& color, double widthOfLine, double dotRadius) {
        // Written by index into room for a join and a min-max stroke per bucket, then cut to what
        // was written: an append per stroke costs a check of the room and a call each time.
        lines.resize(2 * bs.size());
        std::size_t written = 0;
        dots.clear();
        // Says whether the next point connects to the previous one; a break on either side of a
        // bucket lifts the pen.
        bool joined = false;
        QPointF previous;
        for (std::size_t j = 0; j < bs.size(); ++j) {
          const MetricBucket& b = bs[j];
          if (b.breakBefore) joined = false;
          if (b.hasValue) {
            const QPointF point(area.left() + (static_cast<double>(j) + 0.5) * bucketWidth, yOf(b.last));
            if (joined) lines[written++] = QLineF(previous, point);
            // A bucket with a spread becomes a vertical stroke, and the joins run through its last
            // value. Buckets of 5, 5 and then 3 to 9 ending at 7 give a dot, a join from 5 to 5, a
            // join from 5 to 7 and a stroke from 3 to 9.
            if (b.minimum < b.maximum) {
              lines[written++] = QLineF(point.x(), yOf(b.minimum), point.x(), yOf(b.maximum));
              joined = true;
            } else if (!joined) {
              // The first point of a run has no line yet; without the dot a lone sample between
              // two breaks would be invisible.
              dots.push_back(point);
              joined = true;
            }
            previous = point;
          }
          if (b.breakAfter) joined = false;
        }
        lines.resize(written);
        if (denseSamples) {
          // With a sample or more in every pixel column the strokes are pixel columns already:
          // smoothing their edges shows nothing, and whole pixels need no stroker.
          strokeLayer_.draw(painter,
                            area.adjusted(-kStrokeMargin, -kStrokeMargin, kStrokeMargin, kStrokeMargin),
                            ratio, lines, color, widthOfLine);
        } else if (!lines.empty()) {
          painter.setPen(QPen(color, widthOfLine, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
          painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const QPointF& dot : dots) painter.drawEllipse(dot, dotRadius, dotRadius);
      };
      // The outline is the same path, drawn first and 2 wider, so a rim of 1 shows on each side
      // once the series colour covers its middle.
      if (needsOutline(rgb, background)) drawSeriesPath(metricsFaded(colors.text, 0.55), lineWidth + 2, 2.6);
      drawSeriesPath(metricsRgb(rgb), lineWidth, 1.6);
      for (int pass = 0; pass < 2; ++pass)
        for (std::size_t j = 0; j < bs.size(); ++j) {
          const MetricBucket& b = bs[j];
          // Only buckets that have samples but no value get a mark at the lane's foot. Warming up
          // is drawn as dots in the first pass and the other states as hatching in the second, so
          // hatching lies on top.
          if (b.samples == 0 || b.hasValue || (b.worst == MetricQuality::WarmingUp) != (pass == 0)) continue;
          const double x0 = area.left() + static_cast<double>(j) * bucketWidth;
          if (pass == 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(metricsFaded(colors.secondary, 0.9));
            painter.drawEllipse(QPointF(x0 + bucketWidth / 2, area.bottom() - 2.5), 1.2, 1.2);
            continue;
          }
          // At least one point wide, so that the hatching still shows where a bucket is narrower,
          // as at ratio 2.
          const double x1 = x0 + std::max(1.0, bucketWidth);
          painter.save();
          // Intersecting keeps the lanes' clip in force; replacing it would let the hatching of a
          // half-scrolled lane run into the header or the axis.
          painter.setClipRect(QRectF(QPointF(x0, area.bottom() - 5), QPointF(x1, area.bottom())),
                              Qt::IntersectClip);
          painter.setPen(QPen(metricsFaded(colors.warning, 0.9), 1));
          // The strokes lean 5 to the right, so they start 5 early to cover the left corner; the
          // clip trims what sticks out.
          for (double hx = x0 - 5; hx < x1; hx += 3)
            painter.drawLine(QPointF(hx, area.bottom()), QPointF(hx + 5, area.bottom() - 5));
          painter.restore();
        }
    }
    if (state.cursor && *state.cursor >= window.start && *state.cursor <= window.end) {
      drawMetricsColumn(painter, xOf(*state.cursor), area.top() - 4, area.bottom() + 4,
                        metricsFaded(colors.text, 0.75), ratio);
    }

    // Label column.
    double y = top + 4;
    // Rows stop when the lane has no room left. Series without a row are still drawn in the plot.
    for (std::size_t k = 0; k < lane.series.size() && bottom - y > 16; ++k) {
      const std::size_t index = lane.series[k];
      const MetricDefinition& metric = metrics[index];
      const auto [valueText, stateText] = rowTexts(service, metric, state.cursor, now, interval);
      const std::uint32_t rgb = seriesColors[index];
      const QRectF swatch(QPointF(7, y + 4), QPointF(13, y + 14));
      painter.fillRect(swatch, metricsRgb(rgb));
      if (needsOutline(rgb, background)) {
        painter.setPen(QPen(metricsFaded(colors.text, 0.55), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch);
      }
      // The value is measured first and the label gets the rest: with a column of 216 and a value
      // 40 wide, the label ends at 156 and the value starts at 164.
      const double v = valueText.empty() ? 0 : metricsTextWidth(textCache_, valueFont_, valueText);
      drawMetricsText(textCache_, painter, normalFont_, colors.text,
                      QRectF(QPointF(17, y), QPointF(column - 12 - v - 8, y + 18)), seriesLabel(index));
      if (!valueText.empty())
        drawMetricsText(textCache_, painter, valueFont_, colors.text,
                        QRectF(QPointF(column - 12 - v, y - 1), QPointF(column - 10, y + 19)), valueText);
      double line = y + 18;
      if (!stateText.empty() && bottom - line > 14) {
        std::u16string shown = stateText;
        // The service's status text explains a missing value; a stale row is explained by its age,
        // so it is not added there.
        if (stateText != u"stale")
          if (const auto info = service.series(metric.key); info && !info->statusText.empty())
            shown += u" - " + info->statusText;
        drawMetricsText(textCache_, painter, smallFont_, colors.warning,
                        QRectF(QPointF(17, line), QPointF(column - 12, line + 15)), shown);
        line += 15;
      }
      // Statistics are shown for the first series of a lane only, over the selected range or else
      // the whole window.
      if (k == 0 && bottom - line > 14) {
        const auto [from, to] = state.range ? *state.range : std::make_pair(window.start, window.end);
        const MetricStatistics stats = service.seriesRange(metric.key, from, to);
        const std::u16string text =
            stats.withValue == 0
                ? std::u16string(u"no valid samples in view")
                : format(u"min {}  avg {}  max {}  \u0394 {}", formatMetricValue(stats.minimum, metric.unit),
                         formatMetricValue(stats.average, metric.unit),
                         formatMetricValue(stats.maximum, metric.unit),
                         formatMetricValue(stats.last - stats.first, metric.unit));
        drawMetricsText(textCache_, painter, smallFont_, colors.secondary,
                        QRectF(QPointF(17, line), QPointF(column - 12, line + 15)), text);
        line += 15;
      }
      y = line;
    }
  }
  painter.restore();

  // Time axis.
  const double axisTop = height - kMetricsAxisHeight;
  drawMetricsRow(painter, column, plotRight, axisTop, colors.grid, ratio);
  // Seconds are dropped when the step is a whole number of minutes: 15 s steps keep them, 5 min
  // steps do not. With fewer than two ticks there is no step to judge by, so they stay.
  const bool withSeconds = ticks.size() < 2 || (ticks[1] - ticks[0]) % (60 * kTicksPerSecond) != 0;
  for (std::int64_t tick : ticks) {
    const double tx = xOf(tick);
    drawMetricsColumn(painter, tx, axisTop, axisTop + 4, colors.secondary, ratio);
    const std::u16string label = metricsTimeText(tick, withSeconds);
    const double w = metricsTextWidth(textCache_, smallFont_, label);
    drawMetricsText(textCache_, painter, smallFont_, colors.secondary,
                    QRectF(QPointF(tx - w / 2, axisTop + 4), QPointF(tx + w / 2 + 2, height)), label,
                    Qt::AlignCenter);
  }
  // No lanes can mean two things, and the text tells them apart: a document without metrics, or
  // metrics that are all hidden.
  if (lanes.empty())
    drawMetricsText(textCache_, painter, normalFont_, colors.secondary,
                    QRectF(QPointF(column, 50), QPointF(plotRight, 80)),
                    metrics.empty() ? u"No metrics in this view."
                                    : u"Every series is hidden - Show All in the context menu.");
}

}  // namespace qv::app
