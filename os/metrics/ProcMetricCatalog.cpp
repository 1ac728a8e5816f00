/*
 * Lists what the metric provider can offer: objects and counters come from the fixed counter
 * table, while instances are read from the running system at the time of the call. A counter's
 * source decides which snapshot reading supplies the instance names. If that reading fails, the
 * list is just shorter, so browsing still works when a /proc text is not available.
 */
#include "os/metrics/ProcMetricCatalog.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "os/metrics/ProcCounterTable.h"
#include "os/metrics/ProcSnapshot.h"

namespace qv::os {
namespace {

// Names must be spelled the way the query looks them up: "_Total" or a plain number for
// processors, the device or interface name for the rest. Memory and System counters have no
// instances and give an empty list.
std::vector<std::u16string> procCatalogInstances(const ProcCounter& known, ProcSnapshot& snapshot) {
  std::vector<std::u16string> instances;
  switch (known.source) {
    case ProcCounterSource::Cpu:
      instances.emplace_back(u"_Total");
      // The "cpu" line is skipped because "_Total" already stands for it. With two processors the
      // list is "_Total", "0", "1", in number order since the map is keyed by int.
      if (const ProcStatFigures* stat = snapshot.stat())
        for (const auto& [cpu, times] : stat->cpus)
          if (cpu != kProcAllCpus) instances.push_back(format(u"{}", cpu));
      break;
    case ProcCounterSource::Process:
      for (ProcessEntry& process : procProcessEntries(snapshot.processes()))
        instances.push_back(std::move(process.name));
      break;
    case ProcCounterSource::Disk:
      instances.emplace_back(u"_Total");
      if (const auto* disks = snapshot.disks())
        for (const auto& [name, disk] : *disks) instances.push_back(utf8ToUtf16(name));
      break;
    case ProcCounterSource::Network:
      if (const auto* interfaces = snapshot.networks())
        for (const auto& [name, figures] : *interfaces) instances.push_back(utf8ToUtf16(name));
      break;
    default:
      break;
  }
  return instances;
}

}  // namespace

Result<std::vector<CatalogEntry>> ProcMetricCatalog::objects() {
  std::vector<CatalogEntry> entries;
  for (const std::u16string_view object : procObjects())
    entries.push_back({std::u16string(object), std::u16string(object), {}});
  std::sort(entries.begin(), entries.end(), [](const CatalogEntry& a, const CatalogEntry& b) {
    return toLowerCopy(a.name) < toLowerCopy(b.name);
  });
  return entries;
}

Status ProcMetricCatalog::items(const std::u16string& object, std::vector<CatalogEntry>& counters,
                                std::vector<std::u16string>& instances) {
  // Both lists are emptied before the lookup, so an unknown object leaves no entries of an earlier
  // call behind.
  counters.clear();
  instances.clear();
  const std::vector<const ProcCounter*> knownCounters = procCountersOf(object);
  if (knownCounters.empty()) return makeError(ErrorKind::NotFound, "proc enumerate items");
  for (const ProcCounter* known : knownCounters)
    counters.push_back({std::u16string(known->counter), std::u16string(known->counter), {}});
  ProcSnapshot snapshot;
  // The first counter's source stands for the whole object, so the counters of one object must
  // share a source. A repeated name is kept once, at its first position.
  for (std::u16string& instance : procCatalogInstances(*knownCounters.front(), snapshot))
    if (std::find(instances.begin(), instances.end(), instance) == instances.end())
      instances.push_back(std::move(instance));
  return ok();
}

Result<std::vector<ProcessEntry>> ProcMetricCatalog::listProcesses() {
  return procProcessEntries(readProcProcesses());
}

}  // namespace qv::os
