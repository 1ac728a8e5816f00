/*
 * Builds the sets that ship as plain values and serves them from one list made on first use. Each
 * builder starts from a base marked as built-in and then adds its counters, either with their
 * instances fixed here or with empty instances that binding fills in later. The binding number
 * left in a set decides which path checkProcessChoice takes with it: 0 returns the metrics as they
 * stand, 1 writes in a process, 2 writes in an instance. Lookups hand out pointers into that one
 * list, which is const and so never moves its elements.
 */
#include "metrics/sets/BuiltinMetricSets.h"

#include "metrics/definition/MetricUnits.h"

namespace qv {
namespace {

// The builtin flag set here is what metricSetsJson tests to leave a set out of the user's file.
// The binding stays at its default of 0, so a builder whose set needs a choice has to set it
// afterwards.
MetricSet builtinSet(std::u16string id, std::u16string name, std::u16string description) {
  MetricSet set;
  set.id = std::move(id);
  set.name = std::move(name);
  set.description = std::move(description);
  set.builtin = true;
  return set;
}

}  // namespace

MetricSet hostBasicsSet() {
  MetricSet set = builtinSet(u"builtin:host", u"Host Basics",
                             u"A quick health check of this computer: total CPU, available memory, committed "
                             u"memory and disk throughput.");
  // These instances are final: with binding 0 the metrics are used without a change, so a counter
  // that needs an instance must name it here.
  set.metrics = {
      makeMetricDefinition(u"Processor Information", u"% Processor Time", u"_Total", u"CPU (total)"),
      makeMetricDefinition(u"Memory", u"Available Bytes", u"", u"Available memory"),
      makeMetricDefinition(u"Memory", u"% Committed Bytes In Use", u"", u"Committed memory"),
      makeMetricDefinition(u"PhysicalDisk", u"Disk Bytes/sec", u"_Total", u"Disk throughput"),
  };
  return set;
}

namespace {

using CounterRow = std::pair<std::u16string_view, std::u16string_view>;  // label, counter

// A set that observes one instance of `object`, chosen when it is applied.
MetricSet instanceSet(std::u16string id, std::u16string name, std::u16string description,
                      std::u16string_view object, std::u16string defaultInstance,
                      std::initializer_list<CounterRow> counters) {
  MetricSet set = builtinSet(std::move(id), std::move(name), std::move(description));
  // Binding 2 makes bindInstance write the chosen instance into every metric and make its key
  // again. Until then the metrics carry an empty instance and are only templates.
  set.binding = 2;
  set.bindingObject = object;
  set.defaultInstance = std::move(defaultInstance);
  for (const auto& [label, counter] : counters)
    set.metrics.push_back(makeMetricDefinition(object, counter, u"", label));
  return set;
}

MetricSet systemPressureSet() {
  // The queue and context switches come from /proc/stat here, which costs nothing extra to read.
  MetricSet set = builtinSet(
      u"builtin:system-pressure", u"System Pressure",
      u"Is the system itself under pressure? CPU, the processor queue, memory, paging and context switches.");
  set.metrics = {
      makeMetricDefinition(u"Processor Information", u"% Processor Time", u"_Total", u"CPU (total)"),
      makeMetricDefinition(u"System", u"Processor Queue Length", u"", u"Processor queue length"),
      makeMetricDefinition(u"Memory", u"Available Bytes", u"", u"Available memory"),
      makeMetricDefinition(u"Memory", u"% Committed Bytes In Use", u"", u"Committed memory"),
      makeMetricDefinition(u"Memory", u"Pages/sec", u"", u"Paging"),
      makeMetricDefinition(u"System", u"Context Switches/sec", u"", u"Context switches"),
  };
  return set;
}

// The default "_Total" stands for all disks, and binding to it leaves the metric names as they
// are. Binding to another instance, say "sda", adds " (sda)" to each name.
MetricSet diskSet() {
  return instanceSet(u"builtin:disk", u"Disk & I/O",
                     u"Storage pressure of one physical disk (or all of them): read / write throughput and "
                     u"operations, read / write latency and the queue.",
                     u"PhysicalDisk", u"_Total",
                     {{u"Read throughput", u"Disk Read Bytes/sec"},
                      {u"Write throughput", u"Disk Write Bytes/sec"},
                      {u"Reads", u"Disk Reads/sec"},
                      {u"Writes", u"Disk Writes/sec"},
                      {u"Read latency", u"Avg. Disk sec/Read"},
                      {u"Write latency", u"Avg. Disk sec/Write"},
                      {u"Queue length", u"Current Disk Queue Length"}});
}

// No interface is preselected, and bindInstance refuses an empty instance, so this set gives no
// metrics until one is chosen.
MetricSet networkSet() {
  return instanceSet(u"builtin:network", u"Network",
                     u"One network interface, chosen when the set is applied: bytes total, received and "
                     u"sent, and packets.",
                     u"Network Interface", u"",
                     {{u"Network throughput", u"Bytes Total/sec"},
                      {u"Received", u"Bytes Received/sec"},
                      {u"Sent", u"Bytes Sent/sec"},
                      {u"Packets", u"Packets/sec"}});
}

}  // namespace

MetricSet processDiagnosticsSet() {
  MetricSet set = builtinSet(
      u"builtin:process", u"Process Diagnostics",
      u"One process, chosen when the set is applied: CPU (a share of the machine), private bytes, working "
      u"set, threads, handles and I/O throughput. Followed by its name (a restart continues the series) "
      u"or pinned to one PID.");
  // Binding 1 leads to the process branch of checkProcessChoice, which puts the process name and a
  // space before each metric's name. The labels below are worded to follow it, as in "editor
  // private bytes".
  set.binding = 1;
  set.bindingObject = u"Process";
  const CounterRow counters[] = {
      {u"CPU", u"% Processor Time"},    {u"private bytes", u"Private Bytes"},
      {u"working set", u"Working Set"}, {u"threads", u"Thread Count"},
      {u"handles", u"Handle Count"},    {u"I/O throughput", u"IO Data Bytes/sec"},
  };
  for (const auto& [label, counter] : counters) {
    MetricDefinition metric = makeMetricDefinition(u"Process", counter, u"", label);
    // The key was made before normalize was changed, so it is made again from the finished
    // definition. Any later change to a field of a metric here needs the same step.
    if (counter == u"% Processor Time") {
      metric.normalize = MetricNormalize::Machine;
      metric.key = instanceIdentity(metric);
    }
    set.metrics.push_back(std::move(metric));
  }
  return set;
}

// The local static is built by the first call, and the language makes that safe when several
// threads call at once. The order of the initializer is the order in which the sets are offered.
const std::vector<MetricSet>& builtinMetricSets() {
  static const std::vector<MetricSet> sets = {hostBasicsSet(), systemPressureSet(), processDiagnosticsSet(),
                                              diskSet(), networkSet()};
  return sets;
}

// The pointer refers to an element of the static list, so the caller must not delete it and may
// keep it while the program runs.
const MetricSet* findMetricSet(std::u16string_view id) {
  for (const MetricSet& set : builtinMetricSets())
    if (set.id == id) return &set;
  return nullptr;
}

}  // namespace qv
