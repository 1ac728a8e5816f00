#pragma once
// The figures the metric provider takes from the texts of /proc: CPU times and scheduler counts of
// /proc/stat, disk counters of /proc/diskstats, interface counters of /proc/net/dev, and a process's
// CPU time and I/O. Parsed from text, so that they can be checked on fixed samples.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv::os {

struct ProcCpuTimes {
  std::uint64_t busy = 0;  // clock ticks not idle and not waiting for I/O
  std::uint64_t total = 0;
};

inline constexpr int kProcAllCpus = -1;

struct ProcStatFigures {
  std::map<int, ProcCpuTimes> cpus;  // by processor number; kProcAllCpus for the "cpu" line
  std::uint64_t contextSwitches = 0;
  std::uint64_t running = 0;  // runnable threads, those on a processor included
};

struct ProcDiskFigures {
  std::uint64_t readBytes = 0;
  std::uint64_t writeBytes = 0;
  std::uint64_t reads = 0;
  std::uint64_t writes = 0;
  std::uint64_t inProgress = 0;
  std::uint64_t readMs = 0;  // time the completed reads took, summed over requests
  std::uint64_t writeMs = 0;
};

struct ProcNetFigures {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  std::uint64_t packets = 0;
};

struct ProcIoFigures {
  std::uint64_t read = 0;  // every byte read or written through a system call, as Windows counts I/O
  std::uint64_t written = 0;
};

ProcStatFigures parseProcStat(std::string_view text);
// Pages read from disk to resolve faults plus pages written out to swap, from /proc/vmstat: the
// hard-fault paging Windows counts as Pages/sec. Nothing when neither line is there.
std::optional<std::uint64_t> parseVmstatPaging(std::string_view text);
// Only the devices `isDisk` accepts (whole disks, not partitions).
std::map<std::string, ProcDiskFigures> parseDiskStats(std::string_view text,
                                                      const std::function<bool(std::string_view)>& isDisk);
std::map<std::string, ProcNetFigures> parseNetDev(std::string_view text);
// utime + stime of /proc/<pid>/stat, in clock ticks.
std::optional<std::uint64_t> parseProcessCpuTicks(std::string_view text);
std::optional<ProcIoFigures> parseProcIo(std::string_view text);

}  // namespace qv::os
