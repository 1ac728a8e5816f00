#pragma once
// What one collection of the /proc metric query reads: each file at most once, and only when a counter
// of the query needs it. Used by one thread, for one pass.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/Result.h"
#include "metrics/provider/IMetricCatalog.h"
#include "os/metrics/ProcFigures.h"

namespace qv::os {

struct ProcProcessName {
  std::uint32_t pid = 0;
  std::u16string name;  // the command name the kernel keeps (at most 15 bytes)
};

// By ascending id.
// The name a process is listed and followed by: its command name without a final ".exe".
std::u16string procInstanceName(std::u16string name);

std::vector<ProcProcessName> readProcProcesses();
// The instance names counters use: the second and later processes of one name, in order of their
// ids, are "name#1", "name#2" ...; sorted by lower-cased name, then by id.
std::vector<ProcessEntry> procProcessEntries(const std::vector<ProcProcessName>& processes);
// The process of an instance name ("name" is the first of that name, "name#2" the third), or nothing.
std::optional<std::uint32_t> findProcInstance(const std::vector<ProcProcessName>& processes,
                                              std::u16string_view instance);
// The whole disks of /sys/block, without loop and RAM devices.
std::vector<std::string> readProcDiskNames();

class ProcSnapshot {
 public:
  ProcSnapshot();

  std::int64_t timeNs() const { return timeNs_; }
  // Null when the file cannot be read.
  const ProcStatFigures* stat();
  const std::string* meminfo();
  const std::string* vmstat();
  const std::map<std::string, ProcDiskFigures>* disks();
  const std::map<std::string, ProcNetFigures>* networks();
  const std::vector<ProcProcessName>& processes();
  // /proc/<pid>/<file>, read once.
  const Result<std::string>& processFile(std::uint32_t pid, const char* file);

 private:
  std::int64_t timeNs_ = 0;
  std::optional<std::optional<ProcStatFigures>> stat_;
  std::optional<std::optional<std::string>> meminfo_;
  std::optional<std::optional<std::string>> vmstat_;
  std::optional<std::optional<std::map<std::string, ProcDiskFigures>>> disks_;
  std::optional<std::optional<std::map<std::string, ProcNetFigures>>> networks_;
  std::optional<std::vector<ProcProcessName>> processes_;
  std::map<std::pair<std::uint32_t, std::string>, Result<std::string>> processFiles_;
};

}  // namespace qv::os
