/*
 * Turns /proc and /sys/block into the data one metric pass needs. Free functions list the
 * processes, number those that share a name and find one by that number. The snapshot's getters
 * read a file on first use and keep the outcome, a failure included, so later calls in the pass
 * see the same figures. Where a field is a double optional, the outer one says whether the read
 * was tried and the inner one whether it worked. Instance numbers are positions in the process
 * list, so that list must be in pid order, as readProcProcesses leaves it.
 */
#include "os/metrics/ProcSnapshot.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/system/FolderEntries.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "os/statistics/ProcText.h"

namespace qv::os {
namespace {

// A folder of /proc named by a process id, and that id.
std::optional<std::uint32_t> procPidOfName(std::string_view name) {
  // Nine digits give at most 999999999, which fits 32 bits, so the loop below cannot overflow.
  // Longer names are refused unread.
  if (name.empty() || name.size() > 9) return std::nullopt;
  std::uint32_t pid = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return pid;
}

std::optional<std::string> procTextOrNothing(const char16_t* path) {
  auto text = readProcText(path, "proc metrics");
  if (!text) return std::nullopt;
  return std::move(*text);
}

// "name#k" gives ("name", k) when only digits follow the last '#'; any other text is the first of its name.
std::pair<std::u16string_view, std::size_t> splitProcInstance(std::u16string_view instance) {
  // Searching from the end keeps an earlier '#' in the name: "a#b#2" gives ("a#b", 2), while "a#"
  // and "a#x" stay whole with number 0.
  const std::size_t hash = instance.rfind(u'#');
  if (hash == std::u16string_view::npos || hash + 1 == instance.size()) return {instance, 0};
  std::size_t number = 0;
  for (const char16_t c : instance.substr(hash + 1)) {
    if (c < u'0' || c > u'9') return {instance, 0};
    number = number * 10 + static_cast<std::size_t>(c - u'0');
  }
  return {instance.substr(0, hash), number};
}

}  // namespace

// A name that is just ".exe" stays as it is, since cutting it would leave nothing to list.
std::u16string procInstanceName(std::u16string name) {
  // A process is followed by its name without ".exe" (how a chosen name is kept), so a Wine program
  // started as "notepad.exe" must be listed as "notepad" or it would never be found again.
  if (name.size() > 4 && equalsIgnoreCase(std::u16string_view(name).substr(name.size() - 4), u".exe"))
    name.resize(name.size() - 4);
  return name;
}

std::vector<ProcProcessName> readProcProcesses() {
  std::vector<ProcProcessName> processes;
  (void)sys::forEachFolderEntry(u"/proc", "proc processes", [&processes](std::string_view name, const auto&) {
    const auto pid = procPidOfName(name);
    if (!pid) return true;
    auto comm = readProcText(utf8ToUtf16("/proc/" + std::string(name) + "/comm"), "proc processes");
    if (!comm) return true;  // it ended meanwhile
    while (!comm->empty() && comm->back() == '\n') comm->pop_back();
    // The newline must be gone by now: "notepad.exe\n" does not end in ".exe" and would keep its
    // suffix.
    processes.push_back({*pid, procInstanceName(utf8ToUtf16(*comm))});
    return true;
  });
  // Both procProcessEntries and findProcInstance count in list order, so this sort is what makes
  // "name#1" the same process for both.
  std::sort(processes.begin(), processes.end(),
            [](const ProcProcessName& a, const ProcProcessName& b) { return a.pid < b.pid; });
  return processes;
}

std::vector<ProcessEntry> procProcessEntries(const std::vector<ProcProcessName>& processes) {
  std::vector<ProcessEntry> entries;
  std::map<std::u16string, std::size_t> seen;
  for (const ProcProcessName& process : processes) {
    // The old count is the number of earlier processes with this name: pids 10, 20 and 30 named
    // "sh" become "sh", "sh#1" and "sh#2". The count is case-sensitive, so "Sh" starts its own
    // row.
    const std::size_t before = seen[process.name]++;
    entries.push_back({before == 0 ? process.name : format(u"{}#{}", process.name, before), process.pid});
  }
  // This must follow the numbering, which needs pid order. The names are compared as text, so
  // "sh#10" comes before "sh#2"; the pid decides only between names that differ in case alone.
  std::sort(entries.begin(), entries.end(), [](const ProcessEntry& a, const ProcessEntry& b) {
    const std::u16string la = toLowerCopy(a.name);
    const std::u16string lb = toLowerCopy(b.name);
    return la != lb ? la < lb : a.pid < b.pid;
  });
  return entries;
}

std::optional<std::uint32_t> findProcInstance(const std::vector<ProcProcessName>& processes,
                                              std::u16string_view instance) {
  const auto [name, index] = splitProcInstance(instance);
  // Counts the matches passed so far; it moves only when the name is equal. For "sh#2" the first
  // two "sh" raise it to 2 and the third is returned.
  std::size_t found = 0;
  for (const ProcProcessName& process : processes)
    if (process.name == name && found++ == index) return process.pid;
  return std::nullopt;
}

std::vector<std::string> readProcDiskNames() {
  std::vector<std::string> names;
  (void)sys::forEachFolderEntry(u"/sys/block", "proc disks", [&names](std::string_view name, const auto&) {
    // A name shorter than the prefix simply compares unequal. "zram" needs its own test because
    // "ram" is looked for only at the start.
    if (name.substr(0, 4) != "loop" && name.substr(0, 3) != "ram" && name.substr(0, 4) != "zram")
      names.emplace_back(name);
    return true;
  });
  std::sort(names.begin(), names.end());
  return names;
}

// The time is that of construction; the files are read later, when first asked for.
ProcSnapshot::ProcSnapshot() : timeNs_(steadyNowNs()) {}

const ProcStatFigures* ProcSnapshot::stat() {
  if (!stat_) {
    const auto text = procTextOrNothing(u"/proc/stat");
    // Filled even when the read failed, so an unreadable file is not tried again in this pass.
    stat_.emplace(text ? std::optional(parseProcStat(*text)) : std::nullopt);
  }
  // The first star reaches the inner optional, which is tested for a value. The pointer leads into
  // this snapshot and must not outlive it.
  return *stat_ ? &**stat_ : nullptr;
}

const std::string* ProcSnapshot::vmstat() {
  if (!vmstat_) vmstat_.emplace(procTextOrNothing(u"/proc/vmstat"));
  return *vmstat_ ? &**vmstat_ : nullptr;
}

const std::string* ProcSnapshot::meminfo() {
  if (!meminfo_) meminfo_.emplace(procTextOrNothing(u"/proc/meminfo"));
  return *meminfo_ ? &**meminfo_ : nullptr;
}

const std::map<std::string, ProcDiskFigures>* ProcSnapshot::disks() {
  if (!disks_) {
    const auto text = procTextOrNothing(u"/proc/diskstats");
    // /proc/diskstats has lines for partitions such as sda1 too, while the top level of /sys/block
    // names whole devices; isDisk is therefore false for a partition.
    const std::vector<std::string> names = readProcDiskNames();
    const auto isDisk = [&names](std::string_view name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    disks_.emplace(text ? std::optional(parseDiskStats(*text, isDisk)) : std::nullopt);
  }
  return *disks_ ? &**disks_ : nullptr;
}

const std::map<std::string, ProcNetFigures>* ProcSnapshot::networks() {
  if (!networks_) {
    const auto text = procTextOrNothing(u"/proc/net/dev");
    networks_.emplace(text ? std::optional(parseNetDev(*text)) : std::nullopt);
  }
  return *networks_ ? &**networks_ : nullptr;
}

const std::vector<ProcProcessName>& ProcSnapshot::processes() {
  // One optional is enough here: a folder walk that fails leaves an empty or shorter list, and
  // that list is kept.
  if (!processes_) processes_ = readProcProcesses();
  return *processes_;
}

const Result<std::string>& ProcSnapshot::processFile(std::uint32_t pid, const char* file) {
  // The key holds its own copy of the file name, so the caller's text need not live on.
  const auto key = std::make_pair(pid, std::string(file));
  auto it = processFiles_.find(key);
  if (it == processFiles_.end())
    it = processFiles_
             .emplace(key, readProcText(format(u"/proc/{}/{}", pid, utf8ToUtf16(file)), "proc process"))
             .first;
  // Errors are kept like texts, so a process that has ended is not read again. Map entries do not
  // move, so the reference stays valid while other files are added.
  return it->second;
}

}  // namespace qv::os
