/*
 * Maps counter names in the Windows performance counter style to the source and kind that stand
 * for them here. One constant table holds all the knowledge, and the functions only search or list
 * it, so they need no lock and no setup. A caller can list the objects, then the counters of one
 * object, or look up a single pair directly. Names given by callers are compared without regard to
 * case.
 */
#include "os/metrics/ProcCounterTable.h"

#include <algorithm>
#include <array>

#include "core/text/find/CaseText.h"

namespace qv::os {
namespace {

using Source = ProcCounterSource;
using Kind = ProcCounterKind;

// The array size is deduced, so a new row needs no count to be changed. Row order is visible
// outside, since objects and counters are listed in it. "Processor" and "Processor Information"
// lead to the same kind, so either spelling gives the same measure. The last flag is true for the
// "/sec" rows, the "% Processor Time" rows and the two "Avg." rows, and false for the others.
constexpr std::array kProcCounters = {
    ProcCounter{u"Processor", u"% Processor Time", Source::Cpu, Kind::CpuBusyPercent, true},
    ProcCounter{u"Processor Information", u"% Processor Time", Source::Cpu, Kind::CpuBusyPercent, true},
    ProcCounter{u"Memory", u"Available Bytes", Source::Memory, Kind::MemoryAvailableBytes, false},
    ProcCounter{u"Memory", u"Available KBytes", Source::Memory, Kind::MemoryAvailableKBytes, false},
    ProcCounter{u"Memory", u"Available MBytes", Source::Memory, Kind::MemoryAvailableMBytes, false},
    ProcCounter{u"Memory", u"% Committed Bytes In Use", Source::Memory, Kind::MemoryCommittedPercent, false},
    ProcCounter{u"Memory", u"Committed Bytes", Source::Memory, Kind::MemoryCommittedBytes, false},
    ProcCounter{u"Memory", u"Commit Limit", Source::Memory, Kind::MemoryCommitLimit, false},
    ProcCounter{u"Memory", u"Pages/sec", Source::Memory, Kind::MemoryPages, true},
    ProcCounter{u"Process", u"% Processor Time", Source::Process, Kind::ProcessCpuPercent, true},
    ProcCounter{u"Process", u"Working Set", Source::Process, Kind::ProcessWorkingSet, false},
    ProcCounter{u"Process", u"Private Bytes", Source::Process, Kind::ProcessPrivateBytes, false},
    ProcCounter{u"Process", u"IO Read Bytes/sec", Source::Process, Kind::ProcessIoReadBytes, true},
    ProcCounter{u"Process", u"IO Write Bytes/sec", Source::Process, Kind::ProcessIoWriteBytes, true},
    ProcCounter{u"Process", u"IO Data Bytes/sec", Source::Process, Kind::ProcessIoDataBytes, true},
    ProcCounter{u"Process", u"Thread Count", Source::Process, Kind::ProcessThreadCount, false},
    ProcCounter{u"Process", u"ID Process", Source::Process, Kind::ProcessId, false},
    ProcCounter{u"PhysicalDisk", u"Disk Read Bytes/sec", Source::Disk, Kind::DiskReadBytes, true},
    ProcCounter{u"PhysicalDisk", u"Disk Write Bytes/sec", Source::Disk, Kind::DiskWriteBytes, true},
    ProcCounter{u"PhysicalDisk", u"Disk Bytes/sec", Source::Disk, Kind::DiskBytes, true},
    ProcCounter{u"PhysicalDisk", u"Disk Reads/sec", Source::Disk, Kind::DiskReads, true},
    ProcCounter{u"PhysicalDisk", u"Disk Writes/sec", Source::Disk, Kind::DiskWrites, true},
    ProcCounter{u"PhysicalDisk", u"Current Disk Queue Length", Source::Disk, Kind::DiskQueueLength, false},
    ProcCounter{u"PhysicalDisk", u"Avg. Disk sec/Read", Source::Disk, Kind::DiskReadLatency, true},
    ProcCounter{u"PhysicalDisk", u"Avg. Disk sec/Write", Source::Disk, Kind::DiskWriteLatency, true},
    ProcCounter{u"Network Interface", u"Bytes Received/sec", Source::Network, Kind::NetworkBytesReceived,
                true},
    ProcCounter{u"Network Interface", u"Bytes Sent/sec", Source::Network, Kind::NetworkBytesSent, true},
    ProcCounter{u"Network Interface", u"Bytes Total/sec", Source::Network, Kind::NetworkBytesTotal, true},
    ProcCounter{u"Network Interface", u"Packets/sec", Source::Network, Kind::NetworkPackets, true},
    ProcCounter{u"System", u"Processor Queue Length", Source::System, Kind::SystemQueueLength, false},
    ProcCounter{u"System", u"Context Switches/sec", Source::System, Kind::SystemContextSwitches, true},
};

}  // namespace

// Both names must match, because a counter name alone is ambiguous: "% Processor Time" is
// CpuBusyPercent under "Processor" but ProcessCpuPercent under "Process". The pointer leads into
// the constant table, so it stays valid for the whole run and must not be freed; an unknown pair
// gives null.
const ProcCounter* findProcCounter(std::u16string_view object, std::u16string_view counter) {
  for (const ProcCounter& known : kProcCounters)
    if (equalsIgnoreCase(known.object, object) && equalsIgnoreCase(known.counter, counter)) return &known;
  return nullptr;
}

bool isProcObject(std::u16string_view object) {
  return std::any_of(kProcCounters.begin(), kProcCounters.end(),
                     [object](const ProcCounter& known) { return equalsIgnoreCase(known.object, object); });
}

// Duplicates are found by exact comparison, unlike in the other lookups, so all rows of one object
// must spell it identically or it would be listed twice. Each object appears where its first row
// stands: "Memory" comes third although it has seven rows. The views point at the table's literals
// and outlive the vector.
std::vector<std::u16string_view> procObjects() {
  std::vector<std::u16string_view> objects;
  for (const ProcCounter& known : kProcCounters)
    if (std::find(objects.begin(), objects.end(), known.object) == objects.end())
      objects.push_back(known.object);
  return objects;
}

// An unknown object gives an empty list, not an error. Whole names are compared, so "Process" does
// not bring in the rows of "Processor".
std::vector<const ProcCounter*> procCountersOf(std::u16string_view object) {
  std::vector<const ProcCounter*> counters;
  for (const ProcCounter& known : kProcCounters)
    if (equalsIgnoreCase(known.object, object)) counters.push_back(&known);
  return counters;
}

}  // namespace qv::os
