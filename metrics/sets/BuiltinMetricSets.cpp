#include "metrics/sets/BuiltinMetricSets.h"

#include "metrics/definition/MetricUnits.h"

namespace qv {

MetricSet hostBasicsSet() {
  MetricSet set;
  set.id = u"builtin:host";
  set.name = u"Host Basics";
  set.description =
      u"A quick health check of this computer: total CPU, available memory, committed memory and disk "
      u"throughput.";
  set.builtin = true;
  set.metrics = {
      makeMetricDefinition(u"Processor Information", u"% Processor Time", u"_Total", u"CPU (total)"),
      makeMetricDefinition(u"Memory", u"Available Bytes", u"", u"Available memory"),
      makeMetricDefinition(u"Memory", u"% Committed Bytes In Use", u"", u"Committed memory"),
      makeMetricDefinition(u"PhysicalDisk", u"Disk Bytes/sec", u"_Total", u"Disk throughput"),
  };
  return set;
}

MetricSet processDiagnosticsSet() {
  MetricSet set;
  set.id = u"builtin:process";
  set.name = u"Process Diagnostics";
  set.description =
      u"One process, chosen when the set is applied: CPU (a share of the machine), private bytes, working "
      u"set, threads, handles and I/O throughput. Followed by its name (a restart continues the series) "
      u"or pinned to one PID.";
  set.builtin = true;
  set.binding = 1;
  set.bindingObject = u"Process";
  const std::pair<std::u16string_view, std::u16string_view> counters[] = {
      {u"CPU", u"% Processor Time"},    {u"private bytes", u"Private Bytes"},
      {u"working set", u"Working Set"}, {u"threads", u"Thread Count"},
      {u"handles", u"Handle Count"},    {u"I/O throughput", u"IO Data Bytes/sec"},
  };
  for (const auto& [label, counter] : counters) {
    MetricDefinition metric = makeMetricDefinition(u"Process", counter, u"", label);
    if (counter == u"% Processor Time") {
      metric.normalize = MetricNormalize::Machine;
      metric.key = instanceIdentity(metric);
    }
    set.metrics.push_back(std::move(metric));
  }
  return set;
}

const std::vector<MetricSet>& builtinMetricSets() {
  static const std::vector<MetricSet> sets = {hostBasicsSet(), processDiagnosticsSet()};
  return sets;
}

const MetricSet* findMetricSet(std::u16string_view id) {
  for (const MetricSet& set : builtinMetricSets())
    if (set.id == id) return &set;
  return nullptr;
}

}  // namespace qv
