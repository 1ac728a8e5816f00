/*
 * Builds the METRICS panel's rows from the metric service and words the state, consumer and status
 * texts. buildMetricsPanelRows visits each series once, gives it a sort number through orderOf and
 * returns the rows sorted; the text functions read one row or one status record and keep nothing.
 * Sample times are ticks of 100 ns while intervals are milliseconds, so comparing the two takes a
 * factor of 10'000.
 */
#include "app/metricspanel/MetricsPanelRows.h"

#include <algorithm>

#include "core/base/Format.h"
#include "metrics/service/MetricService.h"

namespace qv::app {
namespace {

// Sort numbers that lie above the positions in the own list: 0, 1, 2 and so on for own metrics,
// 100'000 for other collected series, 200'000 for stopped ones. The own list must stay shorter
// than 100'000 entries for this to hold.
constexpr std::size_t kCollectedOrder = 100'000;
constexpr std::size_t kStoppedOrder = 200'000;

std::size_t orderOf(const MetricsPanelRow& row, const std::vector<MetricDefinition>& ownList) {
  // The own list is searched before the interval is looked at, so a metric on it keeps its place
  // there even when it is stopped.
  for (std::size_t i = 0; i < ownList.size(); ++i)
    if (ownList[i].key == row.info.definition.key) return i;
  return row.info.intervalMs > 0 ? kCollectedOrder : kStoppedOrder;
}

const char16_t* plural(std::uint64_t n) {
  return n == 1 ? u"" : u"s";
}

}  // namespace

std::vector<MetricsPanelRow> buildMetricsPanelRows(const MetricService& service,
                                                   const std::vector<MetricDefinition>& ownList,
                                                   std::int64_t now) {
  std::vector<std::pair<std::size_t, MetricsPanelRow>> keyed;
  for (MetricSeriesInfo& info : service.allSeries()) {
    MetricsPanelRow row;
    // Must come before the move on the next line, which empties info and with it the key. orderOf
    // reads the key from row.info, so it has to come after that move.
    row.stats = service.seriesRange(info.definition.key, now - kPanelStatisticsTicks, now);
    row.info = std::move(info);
    const std::size_t order = orderOf(row, ownList);
    row.onPanelList = order < kCollectedOrder;
    keyed.emplace_back(order, std::move(row));
  }
  // Numbers 1, 200'000, 0 and 100'000 come out as 0, 1, 100'000, 200'000. Within the collected and
  // the stopped group the definition's name decides, and rows that still compare equal keep the
  // service's order because the sort is stable.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.first < kCollectedOrder) return false;
    return a.second.info.definition.name < b.second.info.definition.name;
  });
  std::vector<MetricsPanelRow> rows;
  rows.reserve(keyed.size());
  for (auto& [order, row] : keyed) rows.push_back(std::move(row));
  return rows;
}

std::u16string metricsPanelStateText(const MetricsPanelRow& row, std::int64_t now, bool live) {
  const MetricSeriesInfo& info = row.info;
  // Without any sample the interval tells a series that nothing collects from one that has yet to
  // be sampled.
  if (!info.newest)
    return info.intervalMs < 1 ? std::u16string(u"stopped") : std::u16string(u"waiting for the first sample");
  if (info.intervalMs == 0) return u"stopped (history kept)";
  const std::int64_t interval = static_cast<std::int64_t>(info.intervalMs);
  // Stale after three intervals: 1 ms is 10'000 ticks, so an interval of 1000 ms allows 30'000'000
  // ticks, which is 3 s. This comes before the quality test, so an old failed sample reads as
  // stale and not as its failure.
  if (live && now - info.newest->time > interval * 30'000) return u"stale";
  if (info.newest->quality != MetricQuality::Valid) {
    std::u16string text(metricValueStateName(info.newest->quality));
    // A series that is warming up shows the bare state name, without the status text.
    if (!info.statusText.empty() && info.newest->quality != MetricQuality::WarmingUp)
      text += u": " + info.statusText;
    return text;
  }
  return (info.newest->flags & kSampleProcessRestarted) != 0 ? u"restarted (another process)" : u"ok";
}

std::u16string metricsPanelCollectedText(const MetricsPanelRow& row) {
  std::u16string text;
  for (const std::u16string& consumer : row.info.consumers) {
    if (!text.empty()) text += u", ";
    text += consumer;
  }
  if (row.info.intervalMs > 0)
    text += (text.empty() ? u"every " : u" \u00B7 every ") + format(u"{} s", row.info.intervalMs / 1000);
  return text;
}

std::u16string metricsPanelStatusLine(const MetricsPanelStatus& status) {
  if (status.series == 0)
    return u"No metric is collected. Add counters (+) or a set - nothing is collected until you do.";
  if (status.collected == 0)
    return format(
        u"Nothing is collected now  \u00B7  {} stopped metric{} with {} history kept - select and "
        u"press Delete to remove",
        status.series, plural(status.series), status.series == 1 ? u"its" : u"their");
  std::u16string line = status.paused ? u"PAUSED - collection continues" : u"LIVE";
  line += format(u"  \u00B7  {} metric{} collected", status.collected, plural(status.collected));
  if (status.ownCount > 0)
    line += format(u" ({} here, every {} s)", status.ownCount, status.ownIntervalMs / 1000);
  line += format(u"  \u00B7  history {} min", status.historyMinutes);
  // The age is left out while paused. A sample newer than the caller's clock would give a negative
  // age, which is shown as 0.0.
  if (!status.paused && status.updatedSecondsAgo)
    line += format(u"  \u00B7  updated {:.1f} s ago", std::max(0.0, *status.updatedSecondsAgo));
  return line;
}

}  // namespace qv::app
