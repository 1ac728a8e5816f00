/*
 * Turns the text of /proc files into plain figures, without opening a file itself. Most parsers
 * walk the text by line, split each line at blanks and pick words by position, while the process
 * parsers work on the whole text or on named fields. Lines that are too short or of another kind
 * are skipped, so a caller sees missing entries or zero defaults instead of an error; the parsers
 * that return an optional report absence that way. Nothing is kept between calls, and the figures
 * are the running totals as printed, with differences left to the caller.
 */
#include "os/metrics/ProcFigures.h"

#include <vector>

#include "os/statistics/ProcText.h"

namespace qv::os {
namespace {

// The blank-separated words of a line.
std::vector<std::string_view> procWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// Reads the leading digits and stops at the first other character, so "12kB" gives 12, and both ""
// and "-5" give 0. A caller cannot tell a missing number from a real zero.
std::uint64_t procNumber(std::string_view word) {
  std::uint64_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return value;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Visits each line without its '\n'. A last line that lacks one is still visited, a final '\n'
// adds no extra empty line, and blank lines in between arrive as empty views.
template <typename Visit>
void forEachProcLine(std::string_view text, Visit&& visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    visit(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

ProcStatFigures parseProcStat(std::string_view text) {
  ProcStatFigures figures;
  forEachProcLine(text, [&figures](std::string_view line) {
    const std::vector<std::string_view> words = procWords(line);
    if (words.size() < 2) return;
    if (words[0].substr(0, 3) == "cpu" && words.size() >= 5) {
      // "cpu3" is stored under 3, and the bare "cpu" line under kProcAllCpus (-1), which cannot
      // collide with a processor number.
      const int cpu = words[0].size() == 3 ? kProcAllCpus : static_cast<int>(procNumber(words[0].substr(3)));
      ProcCpuTimes times;
      // user nice system idle iowait irq softirq steal; guest time is already inside user and nice.
      for (std::size_t i = 1; i < words.size() && i <= 8; ++i) {
        const std::uint64_t ticks = procNumber(words[i]);
        times.total += ticks;
        // Words 4 and 5 are idle and iowait, which count in the total only. For "cpu 10 0 5 80 5 0
        // 0 0" the total is 100 and busy is 15.
        if (i != 4 && i != 5) times.busy += ticks;
      }
      figures.cpus[cpu] = times;
    } else if (words[0] == "ctxt") {
      figures.contextSwitches = procNumber(words[1]);
    } else if (words[0] == "procs_running") {
      figures.running = procNumber(words[1]);
    }
  });
  return figures;
}

std::map<std::string, ProcDiskFigures> parseDiskStats(std::string_view text,
                                                      const std::function<bool(std::string_view)>& isDisk) {
  constexpr std::uint64_t kSectorBytes = 512;  // diskstats counts 512-byte sectors whatever the device's
  std::map<std::string, ProcDiskFigures> disks;
  forEachProcLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> words = procWords(line);
    // Word 2 is the device name and word 11 the requests in progress, the highest index read
    // below, so 12 words are the least a usable line has.
    if (words.size() < 12 || !isDisk(words[2])) return;
    ProcDiskFigures& disk = disks[std::string(words[2])];
    disk.reads = procNumber(words[3]);
    disk.readBytes = procNumber(words[5]) * kSectorBytes;
    disk.writes = procNumber(words[7]);
    disk.writeBytes = procNumber(words[9]) * kSectorBytes;
    disk.inProgress = procNumber(words[11]);
    disk.readMs = procNumber(words[6]);
    disk.writeMs = procNumber(words[10]);
  });
  return disks;
}

std::optional<std::uint64_t> parseVmstatPaging(std::string_view text) {
  std::optional<std::uint64_t> pages;
  forEachProcLine(text, [&pages](std::string_view line) {
    const std::vector<std::string_view> words = procWords(line);
    // Either line alone is enough for a result: pgmajfault 7 and pswpout 3 give 10, and pgmajfault
    // 7 alone gives 7.
    if (words.size() != 2 || (words[0] != "pgmajfault" && words[0] != "pswpout")) return;
    pages = pages.value_or(0) + procNumber(words[1]);
  });
  return pages;
}

std::map<std::string, ProcNetFigures> parseNetDev(std::string_view text) {
  std::map<std::string, ProcNetFigures> interfaces;
  forEachProcLine(text, [&interfaces](std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;  // the two header lines
    const std::vector<std::string_view> name = procWords(line.substr(0, colon));
    const std::vector<std::string_view> words = procWords(line.substr(colon + 1));
    if (name.size() != 1 || words.size() < 10) return;
    ProcNetFigures& figures = interfaces[std::string(name[0])];
    figures.received = procNumber(words[0]);
    // Eight receive columns come first, so word 8 is the bytes sent and word 9 the packets sent.
    figures.sent = procNumber(words[8]);
    figures.packets = procNumber(words[1]) + procNumber(words[9]);
  });
  return interfaces;
}

std::optional<std::uint64_t> parseProcessCpuTicks(std::string_view text) {
  // The name in brackets may hold blanks and brackets itself: the fields start after the last ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> words = procWords(text.substr(close + 1));
  // words[0] is the state (field 3); utime and stime are fields 14 and 15.
  if (words.size() < 13) return std::nullopt;
  // With field 3 at index 0, field n sits at index n - 3, which puts utime at 11 and stime at 12.
  return procNumber(words[11]) + procNumber(words[12]);
}

std::optional<ProcIoFigures> parseProcIo(std::string_view text) {
  const auto read = procFieldNumber(text, "rchar");
  const auto written = procFieldNumber(text, "wchar");
  if (!read || !written) return std::nullopt;
  return ProcIoFigures{*read, *written};
}

}  // namespace qv::os
