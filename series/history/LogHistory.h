#pragma once
// Which files of a folder are the generations of one log, which of them is current, and in what order
// they were written, from file names alone: numbered (app.log, app.log.1, app.log.2.gz …), dated (names
// one pattern matches, ordered by what it reads, optionally followed by a fixed current name), or none.
// Pure: reads only the scan, opens no file; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "series/history/CompressedCopies.h"
#include "series/history/LogGeneration.h"
#include "series/history/SeriesFolderScan.h"
#include "series/patterns/NamePattern.h"

namespace qv {

struct LogHistory {
  enum class Kind : std::uint8_t { None = 0, Numbered = 1, Dated = 2 };
  static constexpr std::size_t kMaxGenerations = 2'000;

  Kind kind = Kind::None;
  std::u16string seriesText;  // Numbered: the base the numbers follow; Dated: the pattern's text
  std::optional<NamePattern> pattern;
  std::u16string currentName;              // Dated: the folder's fixed current file, when it has one
  std::vector<LogGeneration> generations;  // oldest first
  std::vector<std::u16string> skippedCopies;
  std::uint32_t skippedCopyCount = 0;
  bool trimmed = false;  // more than kMaxGenerations; the oldest were dropped
  bool namesThinned = false;
  std::u16string reason;  // why a dated series could not be decided

  void takeSkipped(const SkippedCopies& skipped);
};

LogHistory listLogHistory(const SeriesFolderScan& scan);

// The candidates the pattern matches, copies merged into `history`, oldest first.
std::vector<LogGeneration> datedGenerations(const SeriesFolderScan& scan, const NamePattern& pattern,
                                            LogHistory& history);
// The candidates that are `base` (number 0) or `base` followed by "." and N, unmerged and unsorted.
std::vector<LogGeneration> numberedGenerations(const SeriesFolderScan& scan, std::u16string_view base);
void finishDatedHistory(const SeriesFolderScan& scan, LogHistory& history, const NamePattern& pattern,
                        std::vector<LogGeneration> generations,
                        const std::optional<std::u16string>& currentName);
void keepNewestGenerations(std::vector<LogGeneration>& generations, LogHistory& history);
bool datedGenerationBefore(const LogGeneration& a, const LogGeneration& b);

}  // namespace qv
