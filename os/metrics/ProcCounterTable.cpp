#include "os/metrics/ProcCounterTable.h"

#include <algorithm>
#include <array>

#include "core/text/CaseText.h"

namespace qv::os {
namespace {

using Source = ProcCounterSource;
using Kind = ProcCounterKind;

constexpr std::array kProcCounters = {
    ProcCounterSpec{u"Processor", u"% Processor Time", Source::Cpu, Kind::CpuBusyPercent, true},
    ProcCounterSpec{u"Processor Information", u"% Processor Time", Source::Cpu, Kind::CpuBusyPercent, true},
    ProcCounterSpec{u"Memory", u"Available Bytes", Source::Memory, Kind::MemoryAvailableBytes, false},
    ProcCounterSpec{u"Memory", u"Available KBytes", Source::Memory, Kind::MemoryAvailableKBytes, false},
    ProcCounterSpec{u"Memory", u"Available MBytes", Source::Memory, Kind::MemoryAvailableMBytes, false},
    ProcCounterSpec{u"Memory", u"% Committed Bytes In Use", Source::Memory, Kind::MemoryCommittedPercent,
                    false},
    ProcCounterSpec{u"Memory", u"Committed Bytes", Source::Memory, Kind::MemoryCommittedBytes, false},
    ProcCounterSpec{u"Memory", u"Commit Limit", Source::Memory, Kind::MemoryCommitLimit, false},
    ProcCounterSpec{u"Process", u"% Processor Time", Source::Process, Kind::ProcessCpuPercent, true},
    ProcCounterSpec{u"Process", u"Working Set", Source::Process, Kind::ProcessWorkingSet, false},
    ProcCounterSpec{u"Process", u"Private Bytes", Source::Process, Kind::ProcessPrivateBytes, false},
    ProcCounterSpec{u"Process", u"IO Read Bytes/sec", Source::Process, Kind::ProcessIoReadBytes, true},
    ProcCounterSpec{u"Process", u"IO Write Bytes/sec", Source::Process, Kind::ProcessIoWriteBytes, true},
    ProcCounterSpec{u"Process", u"IO Data Bytes/sec", Source::Process, Kind::ProcessIoDataBytes, true},
    ProcCounterSpec{u"Process", u"Thread Count", Source::Process, Kind::ProcessThreadCount, false},
    ProcCounterSpec{u"Process", u"ID Process", Source::Process, Kind::ProcessId, false},
    ProcCounterSpec{u"PhysicalDisk", u"Disk Read Bytes/sec", Source::Disk, Kind::DiskReadBytes, true},
    ProcCounterSpec{u"PhysicalDisk", u"Disk Write Bytes/sec", Source::Disk, Kind::DiskWriteBytes, true},
    ProcCounterSpec{u"PhysicalDisk", u"Disk Bytes/sec", Source::Disk, Kind::DiskBytes, true},
    ProcCounterSpec{u"PhysicalDisk", u"Disk Reads/sec", Source::Disk, Kind::DiskReads, true},
    ProcCounterSpec{u"PhysicalDisk", u"Disk Writes/sec", Source::Disk, Kind::DiskWrites, true},
    ProcCounterSpec{u"PhysicalDisk", u"Current Disk Queue Length", Source::Disk, Kind::DiskQueueLength,
                    false},
    ProcCounterSpec{u"Network Interface", u"Bytes Received/sec", Source::Network, Kind::NetworkBytesReceived,
                    true},
    ProcCounterSpec{u"Network Interface", u"Bytes Sent/sec", Source::Network, Kind::NetworkBytesSent, true},
    ProcCounterSpec{u"Network Interface", u"Bytes Total/sec", Source::Network, Kind::NetworkBytesTotal, true},
    ProcCounterSpec{u"Network Interface", u"Packets/sec", Source::Network, Kind::NetworkPackets, true},
    ProcCounterSpec{u"System", u"Processor Queue Length", Source::System, Kind::SystemQueueLength, false},
    ProcCounterSpec{u"System", u"Context Switches/sec", Source::System, Kind::SystemContextSwitches, true},
};

}  // namespace

const ProcCounterSpec* findProcCounter(std::u16string_view object, std::u16string_view counter) {
  for (const ProcCounterSpec& spec : kProcCounters)
    if (equalsIgnoreCase(spec.object, object) && equalsIgnoreCase(spec.counter, counter)) return &spec;
  return nullptr;
}

bool isProcObject(std::u16string_view object) {
  return std::any_of(kProcCounters.begin(), kProcCounters.end(),
                     [object](const ProcCounterSpec& spec) { return equalsIgnoreCase(spec.object, object); });
}

std::vector<std::u16string_view> procObjects() {
  std::vector<std::u16string_view> objects;
  for (const ProcCounterSpec& spec : kProcCounters)
    if (std::find(objects.begin(), objects.end(), spec.object) == objects.end())
      objects.push_back(spec.object);
  return objects;
}

std::vector<const ProcCounterSpec*> procCountersOf(std::u16string_view object) {
  std::vector<const ProcCounterSpec*> counters;
  for (const ProcCounterSpec& spec : kProcCounters)
    if (equalsIgnoreCase(spec.object, object)) counters.push_back(&spec);
  return counters;
}

}  // namespace qv::os
