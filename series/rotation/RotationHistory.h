#pragma once
// The rotation history of one open log: its previous generations, newest first, each with a short place
// label ("2026-10-14 23:00", "#2"), from the names in its folder. Lists only names, opens no file; runs
// on a worker.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "series/history/LogHistory.h"
#include "series/patterns/NamePattern.h"

namespace qv {

struct RotationHistory {
  static constexpr std::uint32_t kMaxDepth = 16;

  LogHistory::Kind kind = LogHistory::Kind::None;
  std::u16string seriesText;
  std::vector<std::u16string> previousPaths;  // newest first
  std::vector<std::u16string> placeLabels;    // one per previous path
  std::uint64_t generationCount = 0;          // the whole history, before any cut
};

// The history of the log at `path` (a full path), read with `pattern` when one is given; at most
// min(depth, 16) previous paths. An unreadable folder gives kind None and no paths.
RotationHistory readRotationHistory(std::u16string_view path, const std::optional<NamePattern>& pattern,
                                    std::uint32_t depth);

// The previous paths of an already listed history.
RotationHistory rotationHistoryOf(const LogHistory& history, std::u16string_view path, std::uint32_t depth);

// The folder of a log's full path ("/" for a file at the root); empty without a slash.
std::u16string folderOfLogPath(std::u16string_view path);

// "2026-10-14", then " 23" and ":00" (and ":00") for the pattern's time token when the second of the
// day is known, then " #3" when the pattern has a counter.
std::u16string formatDayNumber(const NamePattern& pattern, std::int32_t day, std::int32_t secondOfDay,
                               std::uint64_t counter);

}  // namespace qv
