#pragma once
// The Windows performance counters that have a reading in /proc and /sys, by their English object and
// counter names. Any other counter cannot be read on Linux.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::os {

enum class ProcCounterSource : std::uint8_t { Cpu, Memory, Process, Disk, Network, System };

enum class ProcCounterKind : std::uint8_t {
  CpuBusyPercent,
  MemoryAvailableBytes,
  MemoryAvailableKBytes,
  MemoryAvailableMBytes,
  MemoryCommittedPercent,
  MemoryCommittedBytes,
  MemoryCommitLimit,
  MemoryPages,
  ProcessCpuPercent,
  ProcessWorkingSet,
  ProcessPrivateBytes,
  ProcessIoReadBytes,
  ProcessIoWriteBytes,
  ProcessIoDataBytes,
  ProcessThreadCount,
  ProcessId,
  DiskReadBytes,
  DiskWriteBytes,
  DiskBytes,
  DiskReads,
  DiskWrites,
  DiskQueueLength,
  DiskReadLatency,
  DiskWriteLatency,
  NetworkBytesReceived,
  NetworkBytesSent,
  NetworkBytesTotal,
  NetworkPackets,
  SystemQueueLength,
  SystemContextSwitches,
};

struct ProcCounter {
  std::u16string_view object;
  std::u16string_view counter;
  ProcCounterSource source;
  ProcCounterKind kind;
  bool twoSample;  // a rate or share between two readings
};

// Names compare ignoring case, as counter names do.
const ProcCounter* findProcCounter(std::u16string_view object, std::u16string_view counter);
bool isProcObject(std::u16string_view object);
// The objects in the order they are listed, each once.
std::vector<std::u16string_view> procObjects();
std::vector<const ProcCounter*> procCountersOf(std::u16string_view object);

}  // namespace qv::os
