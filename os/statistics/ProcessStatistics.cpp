/*
 * Samples the running process: CPU time from its clock, memory and threads from the text of
 * /proc/self/status, handles by counting the entries of /proc/self/fd. The parsing functions take
 * a text, so they need no file. A failed CPU or memory step ends readProcessStatistics with its
 * error, while a failed handle count does not.
 */
#include "os/statistics/ProcessStatistics.h"

#include <time.h>

#include <limits>

#include "core/system/FolderEntries.h"
#include "os/statistics/ProcText.h"

namespace qv {

namespace {

constexpr std::uint64_t kProcessStatusUnit = 1024;  // the sizes of /proc/self/status are in kB

std::uint32_t countOpenDescriptors() {
  std::uint32_t count = 0;
  const Status walked = sys::forEachFolderEntry(u"/proc/self/fd", "GetProcessHandleCount",
                                                [&count](std::string_view, const sys::FileFacts&) {
                                                  ++count;
                                                  return true;
                                                });
  // A walk that broke off gives 0 and not the part counted so far.
  if (!walked) return 0;
  // The walk's own descriptor of the folder is one of the entries.
  return count > 0 ? count - 1 : 0;
}

}  // namespace

Status processMemoryFromStatus(std::string_view status, ProcessStatistics& stats) {
  const auto resident = os::procFieldNumber(status, "VmRSS");
  const auto anonymous = os::procFieldNumber(status, "RssAnon");
  // Both figures are required before anything is written, so a failure leaves stats unchanged.
  if (!resident || !anonymous) return makeError(ErrorKind::InvalidData, "GetProcessMemoryInfo");
  // VmRSS 5000, RssAnon 3000 and VmSwap 1000 give a working set of 5120000 bytes and 4096000
  // private bytes. A missing VmSwap counts as 0.
  stats.workingSet = *resident * kProcessStatusUnit;
  // Swapped-out private pages stay this process's charge.
  stats.privateBytes = (*anonymous + os::procFieldNumber(status, "VmSwap").value_or(0)) * kProcessStatusUnit;
  return {};
}

Result<ProcessStatistics> readProcessStatistics() {
  ProcessStatistics stats;
  timespec cpu{};
  // This clock sums the time of all threads of the process.
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) != 0) return lastError("GetProcessTimes");
  // 2 s and 550 ns give 20000005 ticks; what is below 100 ns is dropped.
  stats.cpuTime =
      static_cast<std::uint64_t>(cpu.tv_sec) * 10'000'000u + static_cast<std::uint64_t>(cpu.tv_nsec) / 100u;
  auto status = os::readProcText(u"/proc/self/status", "GetProcessMemoryInfo");
  if (!status) return status.error();
  if (Status memory = processMemoryFromStatus(*status, stats); !memory) return memory.error();
  stats.handles = countOpenDescriptors();
  return stats;
}

Result<std::uint32_t> threadCountFromStatus(std::string_view status) {
  const auto threads = os::procFieldNumber(status, "Threads");
  // A live process has at least one thread, so 0 is treated like a missing count. The upper bound
  // keeps the cast below from cutting the number.
  if (!threads || *threads == 0 || *threads > std::numeric_limits<std::uint32_t>::max()) {
    return makeError(ErrorKind::NotFound, "readThreadCount: this process");
  }
  return static_cast<std::uint32_t>(*threads);
}

Result<std::uint32_t> readThreadCount() {
  // An unreadable file is reported with this context, a text without a usable count with the one
  // in threadCountFromStatus.
  auto status = os::readProcText(u"/proc/self/status", "CreateToolhelp32Snapshot");
  if (!status) return status.error();
  return threadCountFromStatus(*status);
}

}  // namespace qv
