/*
 * Turns the already gathered status of a metrics tab into strip fields, asking no service itself.
 * The fields go behind those the caller has put in the vector, in a fixed order: live or paused,
 * the selected range or time cursor if there is one, the collection summary, and the counters'
 * name.
 */
#include "app/status/StatusComposition.h"
#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"

namespace qv::app {

void appendMetricsFields(std::vector<StatusField>& fields, const MetricsTabStatus& tab,
                         const StatusColours& colours) {
  StatusField live;
  live.id = kFieldLive;
  live.clickable = true;
  if (tab.followingNewest) {
    live.text = u"● LIVE";
    live.colour = colours.success;
    live.tooltip = u"Following the newest samples - click to pause (Shift+F5)";
  } else {
    live.text = u"‖ PAUSED";
    live.colour = colours.warning;
    live.tooltip = u"Paused - collection continues; click to go live (F5)";
  }
  fields.push_back(live);

  // A range wins over the cursor. Both use kFieldPosition, so at most one of them is added here,
  // and with neither set the position field is left out.
  if (tab.rangeTimes) {
    StatusField range;
    range.id = kFieldPosition;
    range.text = format(u"{} - {}", tab.rangeTimes->first, tab.rangeTimes->second);
    range.tooltip = u"The selected range - right-click: Search Logs and Events in This Range";
    fields.push_back(range);
  } else if (tab.cursorTime) {
    StatusField cursor;
    cursor.id = kFieldPosition;
    cursor.text = u"Cursor " + *tab.cursorTime;
    cursor.tooltip = u"The time cursor (click in the chart; Esc clears it)";
    fields.push_back(cursor);
  }

  StatusField summary;
  summary.id = kFieldSize;
  summary.text = format(u"{} metric{} · every {} s", tab.metricCount, pluralSuffix(tab.metricCount),
                        tab.intervalSeconds);
  // The field itself shows this view's count and interval; the totals over all metrics, the
  // history and the memory in use stay in the tooltip.
  summary.tooltip = format(
      u"This view: {} metrics, collected every {} s\nAll metrics: {} collected ({} streams kept), history {} "
      u"min, {} "
      u"in memory\nLast collection took {:.1f} ms",
      tab.metricCount, tab.intervalSeconds, tab.totalMetrics, tab.streamsKept, tab.historyMinutes,
      formatByteSize(tab.memoryBytes), tab.lastCollectionMs);
  fields.push_back(summary);

  StatusField counters;
  counters.id = kFieldFormat;
  counters.text = u"Performance Counters";
  counters.tooltip = u"The counters of this computer and its processes (read from /proc)";
  fields.push_back(counters);
}

}  // namespace qv::app
