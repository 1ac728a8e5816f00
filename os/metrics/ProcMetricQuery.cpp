/*
 * Reads the registered counters in two steps. First each entry is turned into a raw figure with a
 * base, or into a quality and status that say why there is none; then that raw figure is turned
 * into a reading. One snapshot serves all entries of a collect. Counters marked twoSample need the
 * raw figure and base of the previous collect, which are kept in the entry, so their first reading
 * is WarmingUp and a value can follow from the second on. The other counters give a value at once.
 */
#include "os/metrics/ProcMetricQuery.h"

#include <algorithm>
#include <string>

#include "core/text/utf/Utf.h"
#include "os/statistics/ProcText.h"
#include "os/statistics/ProcessStatistics.h"

namespace qv::os {
namespace {

constexpr double kProcNsPerSecond = 1e9;
constexpr std::uint64_t kProcKibibyte = 1024;

using Raw = ProcMetricQuery::Raw;

Raw procRawQuality(MetricQuality quality, std::uint32_t status) {
  Raw raw;
  raw.quality = quality;
  raw.status = status;
  return raw;
}

// The base is the divisor for a twoSample counter and stays 0 for a figure shown as it is. The
// table's twoSample flag must agree with this: with a base that is always 0 the span would be 0
// too, and a rate would stay at WarmingUp.
Raw procRawValue(double value, double base = 0) {
  Raw raw;
  raw.value = value;
  raw.base = base;
  return raw;
}

Raw procNoInstance() {
  return procRawQuality(MetricQuality::NotRunning, kProcNoInstance);
}

Raw procUnreadable() {
  return procRawQuality(MetricQuality::Unavailable, kProcUnreadable);
}

// A process file that could not be read: the process went, or it is another user's.
Raw procReadFailure(const Error& error) {
  // A process can end between being found and being read, so NotFound counts as not running and
  // not as a failure of the kernel's figures.
  if (error.kind == ErrorKind::AccessDenied)
    return procRawQuality(MetricQuality::AccessDenied, kProcAccessDenied);
  if (error.kind == ErrorKind::NotFound) return procNoInstance();
  return procUnreadable();
}

// "_Total", "3", and the "group,number" forms of Processor Information ("0,_Total", "0,3").
std::optional<int> procCpuOfInstance(std::u16string_view instance) {
  // The group before the first comma is dropped, so "0,3" becomes processor 3 and "0,_Total" the
  // line for all processors.
  if (const std::size_t comma = instance.find(u','); comma != std::u16string_view::npos)
    instance = instance.substr(comma + 1);
  if (instance == u"_Total") return kProcAllCpus;
  // At most six digits are accepted, which keeps the sum below within an int. An empty name, as in
  // "0,", is no processor.
  if (instance.empty() || instance.size() > 6) return std::nullopt;
  int cpu = 0;
  for (const char16_t c : instance) {
    if (c < u'0' || c > u'9') return std::nullopt;
    cpu = cpu * 10 + (c - u'0');
  }
  return cpu;
}

Raw readProcCpu(const ProcCounter&, std::u16string_view instance, ProcSnapshot& snapshot) {
  const auto cpu = procCpuOfInstance(instance);
  if (!cpu) return procNoInstance();
  const ProcStatFigures* stat = snapshot.stat();
  if (!stat) return procUnreadable();
  const auto times = stat->cpus.find(*cpu);
  if (times == stat->cpus.end()) return procNoInstance();
  // Busy ticks are divided by total ticks and not by time, so the share needs no tick length and
  // no processor count.
  return procRawValue(static_cast<double>(times->second.busy), static_cast<double>(times->second.total));
}

Raw readProcMemory(const ProcCounter& known, ProcSnapshot& snapshot) {
  // Paging comes from vmstat and is a rate over time, so it is handled before meminfo is asked
  // for. The other memory kinds are amounts at one moment and carry no base.
  if (known.kind == ProcCounterKind::MemoryPages) {
    const std::string* vmstat = snapshot.vmstat();
    const auto pages = vmstat ? parseVmstatPaging(*vmstat) : std::nullopt;
    if (!pages) return procUnreadable();
    return procRawValue(static_cast<double>(*pages), static_cast<double>(snapshot.timeNs()));
  }
  const std::string* meminfo = snapshot.meminfo();
  if (!meminfo) return procUnreadable();
  const auto available = procFieldNumber(*meminfo, "MemAvailable");
  const auto limit = procFieldNumber(*meminfo, "CommitLimit");
  const auto committed = procFieldNumber(*meminfo, "Committed_AS");
  // All three fields are required whichever one the counter shows, so a meminfo text without
  // CommitLimit makes the available-memory counters unreadable as well.
  if (!available || !limit || !committed) return procUnreadable();
  switch (known.kind) {
    case ProcCounterKind::MemoryAvailableBytes:
      return procRawValue(static_cast<double>(*available * kProcKibibyte));
    case ProcCounterKind::MemoryAvailableKBytes:
      return procRawValue(static_cast<double>(*available));
    case ProcCounterKind::MemoryAvailableMBytes:
      // The division is done on integers and drops the remainder: 2047 KiB is shown as 1 MB.
      return procRawValue(static_cast<double>(*available / kProcKibibyte));
    case ProcCounterKind::MemoryCommittedPercent:
      // A limit of 0 would make the division meaningless, so it is reported as unreadable.
      // Committed 3000 against a limit of 4000 gives 75, and a value above 100 is possible.
      return *limit == 0
                 ? procUnreadable()
                 : procRawValue(100.0 * static_cast<double>(*committed) / static_cast<double>(*limit));
    case ProcCounterKind::MemoryCommittedBytes:
      return procRawValue(static_cast<double>(*committed * kProcKibibyte));
    default:
      return procRawValue(static_cast<double>(*limit * kProcKibibyte));
  }
}

Raw readProcSystem(const ProcCounter& known, ProcSnapshot& snapshot) {
  const ProcStatFigures* stat = snapshot.stat();
  if (!stat) return procUnreadable();
  if (known.kind == ProcCounterKind::SystemContextSwitches)
    return procRawValue(static_cast<double>(stat->contextSwitches), static_cast<double>(snapshot.timeNs()));
  // Waiting threads: the runnable ones beyond one per processor.
  const std::uint64_t processors = stat->cpus.size() - (stat->cpus.count(kProcAllCpus) != 0 ? 1 : 0);
  // The comparison comes first because the numbers are unsigned and a plain subtraction would
  // wrap. With 4 processors, 6 runnable threads give 2 and 3 give 0.
  return procRawValue(static_cast<double>(stat->running > processors ? stat->running - processors : 0));
}

Raw readProcDisk(const ProcCounter& known, std::u16string_view instance, ProcSnapshot& snapshot) {
  const auto* disks = snapshot.disks();
  // No disk figures at all is a failed reading; figures without the wanted device, further down,
  // mean only that the instance is gone.
  if (!disks) return procUnreadable();
  ProcDiskFigures figures;
  // The total is summed over the disks before any rate is taken, so its latency is weighted by
  // requests: 10 ms over 10 reads on one disk and 90 ms over 10 on another give 100 / 20, or 5 ms
  // per read.
  if (instance == u"_Total") {
    for (const auto& [name, disk] : *disks) {
      figures.readBytes += disk.readBytes;
      figures.writeBytes += disk.writeBytes;
      figures.reads += disk.reads;
      figures.writes += disk.writes;
      figures.inProgress += disk.inProgress;
      figures.readMs += disk.readMs;
      figures.writeMs += disk.writeMs;
    }
  } else {
    const auto found = disks->find(toUtf8(instance));
    if (found == disks->end()) return procNoInstance();
    figures = found->second;
  }
  const double now = static_cast<double>(snapshot.timeNs());
  switch (known.kind) {
    case ProcCounterKind::DiskReadBytes:
      return procRawValue(static_cast<double>(figures.readBytes), now);
    case ProcCounterKind::DiskWriteBytes:
      return procRawValue(static_cast<double>(figures.writeBytes), now);
    case ProcCounterKind::DiskBytes:
      return procRawValue(static_cast<double>(figures.readBytes + figures.writeBytes), now);
    case ProcCounterKind::DiskReads:
      return procRawValue(static_cast<double>(figures.reads), now);
    case ProcCounterKind::DiskWrites:
      return procRawValue(static_cast<double>(figures.writes), now);
    // Time per request: the change of the time spent over the change of the requests completed.
    case ProcCounterKind::DiskReadLatency:
      return procRawValue(static_cast<double>(figures.readMs), static_cast<double>(figures.reads));
    case ProcCounterKind::DiskWriteLatency:
      return procRawValue(static_cast<double>(figures.writeMs), static_cast<double>(figures.writes));
    default:
      // The queue length is the number of requests in progress now. It can fall as well as rise,
      // so it is passed on without a base.
      return procRawValue(static_cast<double>(figures.inProgress));
  }
}

Raw readProcNetwork(const ProcCounter& known, std::u16string_view instance, ProcSnapshot& snapshot) {
  const auto* interfaces = snapshot.networks();
  if (!interfaces) return procUnreadable();
  // There is no summed instance here: the name must match an interface exactly, case included.
  const auto found = interfaces->find(toUtf8(instance));
  if (found == interfaces->end()) return procNoInstance();
  const ProcNetFigures& figures = found->second;
  const double now = static_cast<double>(snapshot.timeNs());
  switch (known.kind) {
    case ProcCounterKind::NetworkBytesReceived:
      return procRawValue(static_cast<double>(figures.received), now);
    case ProcCounterKind::NetworkBytesSent:
      return procRawValue(static_cast<double>(figures.sent), now);
    case ProcCounterKind::NetworkBytesTotal:
      return procRawValue(static_cast<double>(figures.received + figures.sent), now);
    default:
      return procRawValue(static_cast<double>(figures.packets), now);
  }
}

// What a two-sample counter's change is multiplied by, per unit of its base's change.
double procRateFactor(ProcCounterKind kind, std::uint64_t clockTicksPerSecond) {
  // Each factor has to fit the base its reader supplies: ticks for processors, requests for
  // latency, nanoseconds for the rest. A new twoSample kind with another base needs its own case,
  // or it is scaled as a rate per second.
  switch (kind) {
    case ProcCounterKind::CpuBusyPercent:
      return 100.0;  // busy ticks over all ticks
    case ProcCounterKind::ProcessCpuPercent:
      // Turns ticks per nanosecond into percent of one processor. At 100 ticks per second the
      // factor is 1e9, so 50 ticks within 1e9 ns give 50, and a process busy on two processors
      // shows 200.
      return 100.0 * kProcNsPerSecond / static_cast<double>(clockTicksPerSecond);
    case ProcCounterKind::DiskReadLatency:
    case ProcCounterKind::DiskWriteLatency:
      return 1e-3;  // milliseconds per request, shown in seconds
    default:
      return kProcNsPerSecond;  // per second
  }
}

}  // namespace

// Raising 0 to 1 keeps the division in procRateFactor defined.
ProcMetricQuery::ProcMetricQuery(std::uint64_t clockTicksPerSecond)
    : clockTicksPerSecond_(std::max<std::uint64_t>(clockTicksPerSecond, 1)) {}

Status ProcMetricQuery::addCounter(std::uint32_t id, const MetricDefinition& definition) {
  // Adding under an id in use replaces the old entry and its previous reading. It must come first,
  // as emplace leaves an existing key untouched. It also means that a refused definition leaves
  // the id with no counter.
  removeCounter(id);
  if (!definition.origin.empty()) return makeError(ErrorKind::Unsupported, "remote metrics");
  const ProcCounter* known = findProcCounter(definition.object, definition.counter);
  if (!known) {
    // The error carries a status that tells a known object with an unknown counter from an unknown
    // object; errorText has a sentence for both.
    return makeError(ErrorKind::Unsupported, "proc add counter",
                     isProcObject(definition.object) ? kProcNoCounter : kProcNoObject);
  }
  Entry entry;
  entry.definition = definition;
  entry.known = known;
  entries_.emplace(id, std::move(entry));
  return ok();
}

void ProcMetricQuery::removeCounter(std::uint32_t id) {
  entries_.erase(id);
}

void ProcMetricQuery::collect(std::vector<MetricReading>& readings) {
  // Made anew for each collect, so figures from the last one are not reused, and shared by all
  // entries, so counters of one source are read from the same snapshot. Readings are appended in
  // ascending id order, one per entry, with failed ones included.
  ProcSnapshot snapshot;
  for (auto& [id, entry] : entries_) readings.push_back(calculate(id, entry, readRaw(entry, snapshot)));
}

CounterNames ProcMetricQuery::counterInfo(std::uint32_t id) const {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return {};
  // This system names its counters in English only.
  return {std::u16string(it->second.known->object), std::u16string(it->second.known->counter)};
}

Raw ProcMetricQuery::readRaw(const Entry& entry, ProcSnapshot& snapshot) const {
  const ProcCounter& known = *entry.known;
  const std::u16string& instance = entry.definition.instance;
  switch (known.source) {
    case ProcCounterSource::Cpu:
      return readProcCpu(known, instance, snapshot);
    case ProcCounterSource::Memory:
      return readProcMemory(known, snapshot);
    case ProcCounterSource::System:
      return readProcSystem(known, snapshot);
    case ProcCounterSource::Disk:
      return readProcDisk(known, instance, snapshot);
    case ProcCounterSource::Network:
      return readProcNetwork(known, instance, snapshot);
    case ProcCounterSource::Process:
      // Process counters are handled after the switch because they need the whole definition, with
      // its policy and pid, and not just the instance name.
      break;
  }
  return readProcess(entry, snapshot);
}

// Settles on a pid first, then reads the file of that process which holds the figure. Every early
// return leaves raw.pid at 0, which is fine because calculate does not look at the pid of a
// reading that is not valid.
Raw ProcMetricQuery::readProcess(const Entry& entry, ProcSnapshot& snapshot) const {
  const MetricDefinition& definition = entry.definition;
  std::uint32_t pid = 0;
  if (definition.policy == MetricPolicy::PinPid) {
    // The id may have gone to another program meanwhile: it must still carry the pinned name.
    const auto& comm = snapshot.processFile(definition.pid, "comm");
    if (!comm) return procReadFailure(comm.error());
    std::string name = *comm;
    while (!name.empty() && name.back() == '\n') name.pop_back();
    // The "#" and number that tell processes of one name apart are cut off: "worker#2" is compared
    // as "worker". Without a "#", find gives npos and the whole name is kept. An empty name skips
    // the check and trusts the pid alone.
    const std::u16string_view wanted =
        std::u16string_view(definition.instance).substr(0, definition.instance.find(u'#'));
    if (!wanted.empty() && utf8ToUtf16(name) != wanted) return procNoInstance();
    pid = definition.pid;
  } else {
    // The name is resolved again at each collect, so the pid behind one instance can change
    // between readings; calculate watches for that.
    const auto found = findProcInstance(snapshot.processes(), definition.instance);
    if (!found) return procNoInstance();
    pid = *found;
  }
  Raw raw;
  const double now = static_cast<double>(snapshot.timeNs());
  switch (entry.known->kind) {
    case ProcCounterKind::ProcessId:
      raw = procRawValue(pid);
      break;
    case ProcCounterKind::ProcessCpuPercent: {
      const auto& stat = snapshot.processFile(pid, "stat");
      if (!stat) return procReadFailure(stat.error());
      const auto ticks = parseProcessCpuTicks(*stat);
      raw = ticks ? procRawValue(static_cast<double>(*ticks), now) : procUnreadable();
      break;
    }
    case ProcCounterKind::ProcessWorkingSet:
    case ProcCounterKind::ProcessPrivateBytes:
    case ProcCounterKind::ProcessThreadCount: {
      const auto& status = snapshot.processFile(pid, "status");
      if (!status) return procReadFailure(status.error());
      // Thread count, working set and private bytes all come from the same status text, but the
      // thread count does not depend on the memory fields being there.
      if (entry.known->kind == ProcCounterKind::ProcessThreadCount) {
        const auto threads = threadCountFromStatus(*status);
        raw = threads ? procRawValue(*threads) : procUnreadable();
        break;
      }
      ProcessStatistics memory;
      if (!processMemoryFromStatus(*status, memory)) return procUnreadable();
      raw = procRawValue(static_cast<double>(
          entry.known->kind == ProcCounterKind::ProcessWorkingSet ? memory.workingSet : memory.privateBytes));
      break;
    }
    // The three I/O counters end here. Both totals must be present even when only one is shown, as
    // parseProcIo gives both or nothing.
    default: {
      const auto& io = snapshot.processFile(pid, "io");
      if (!io) return procReadFailure(io.error());
      const auto figures = parseProcIo(*io);
      if (!figures) return procUnreadable();
      const std::uint64_t bytes = entry.known->kind == ProcCounterKind::ProcessIoReadBytes ? figures->read
                                  : entry.known->kind == ProcCounterKind::ProcessIoWriteBytes
                                      ? figures->written
                                      : figures->read + figures->written;
      raw = procRawValue(static_cast<double>(bytes), now);
      break;
    }
  }
  // Set for every figure that got this far, so that calculate can tell whether the previous
  // reading belongs to the same process.
  raw.pid = pid;
  return raw;
}

// Turns a raw figure into a reading and updates the entry for the next collect, so it must run
// once per entry and collect. A second call with the same raw figure would find a span of 0.
MetricReading ProcMetricQuery::calculate(std::uint32_t id, Entry& entry, const Raw& raw) const {
  MetricReading reading;
  reading.metricId = id;
  if (raw.quality != MetricQuality::Valid) {
    reading.quality = raw.quality;
    reading.status = raw.status;
    // After a gap the old figure is no longer used: a rate that goes valid, failed, valid shows
    // WarmingUp at the third collect instead of an average across the gap.
    entry.hasPrevious = false;
    return reading;
  }
  // A rate is never computed across two processes of one name.
  if (raw.pid != 0 && entry.previousPid != 0 && raw.pid != entry.previousPid) entry.hasPrevious = false;
  // Counters that belong to no process carry pid 0 and skip this. The id is kept through failed
  // readings.
  if (raw.pid != 0) entry.previousPid = raw.pid;
  reading.processId = raw.pid;
  if (!entry.known->twoSample) {
    reading.quality = MetricQuality::Valid;
    reading.value = raw.value;
  } else {
    // Worked out even when there is no previous reading; the result is then meaningless, and the
    // hasPrevious tests below keep it from being used.
    const double change = raw.value - entry.previousValue;
    const double span = raw.base - entry.previousBase;
    const bool perRequest = entry.known->kind == ProcCounterKind::DiskReadLatency ||
                            entry.known->kind == ProcCounterKind::DiskWriteLatency;
    // A counter that went back (a device or interface came again) warms up again, as a negative
    // calculation does.
    if (perRequest && entry.hasPrevious && span == 0 && change >= 0) {
      // No request completed between the two readings: no time was spent waiting.
      reading.quality = MetricQuality::Valid;
      reading.value = 0;
    } else if (!entry.hasPrevious || span <= 0 || change < 0) {
      // The value is not set here, so a consumer has to look at the quality before using it. The
      // figures are still stored below, which lets the next collect give a rate.
      reading.quality = MetricQuality::WarmingUp;
    } else {
      reading.quality = MetricQuality::Valid;
      // Busy ticks going from 200 to 250 while all ticks go from 1000 to 1200 give 50 / 200 * 100,
      // or 25 percent. For latency, 40 ms more over 8 more reads give 40 / 8 * 1e-3, or 0.005
      // seconds.
      reading.value = change / span * procRateFactor(entry.known->kind, clockTicksPerSecond_);
    }
  }
  // Stored after every valid raw figure, also when the reading was WarmingUp. A counter that drops
  // from 900 to 10 is therefore measured from 10 at the next collect.
  entry.hasPrevious = true;
  entry.previousValue = raw.value;
  entry.previousBase = raw.base;
  return reading;
}

}  // namespace qv::os
