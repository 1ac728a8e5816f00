/*
 * Builds the list of earlier files of a log, with a short label for each, from the names in its
 * folder. A scan object is set up from the log's own name, fed with the names that fit its masks,
 * and turned into a history. That history is then walked from its back, leaving out the open log,
 * until enough paths are collected.
 */
#include "series/rotation/RotationHistory.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/files/FolderListing.h"
#include "core/text/display/DisplayText.h"
#include "core/text/paths/PathText.h"
#include "core/time/TimeValue.h"
#include "series/history/SeriesFolderScan.h"

namespace qv {
// "/var/log/a.log" gives "/var/log" and "/a.log" gives "/"; the root keeps its slash because
// cutting it would leave an empty folder.
std::u16string folderOfLogPath(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u'/');
  if (slash == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, slash == 0 ? 1 : slash));
}

std::u16string formatDayNumber(const NamePattern& pattern, std::int32_t day, std::int32_t secondOfDay,
                               std::uint64_t counter) {
  const CivilDate date = civilFromDays(day);
  std::u16string text = format(u"{:04}-{:02}-{:02}", date.year, date.month, date.day);
  bool hasCounter = false;
  // The token's precision decides how much of the time is shown: second 84630 reads " 23" at 1, "
  // 23:30" at 2 and " 23:30:30" at 3. The counter is only noted here, so that it ends the text
  // wherever it stands in the pattern.
  for (const NamePattern::Token& token : pattern.tokens) {
    if (token.kind == NamePattern::TokenKind::Counter) hasCounter = true;
    if (token.kind != NamePattern::TokenKind::Time || secondOfDay < 0) continue;
    text += format(u" {:02}", secondOfDay / 3600);
    if (token.precision > 1) text += format(u":{:02}", secondOfDay / 60 % 60);
    if (token.precision > 2) text += format(u":{:02}", secondOfDay % 60);
  }
  if (hasCounter) text += format(u" #{}", counter);
  return text;
}

RotationHistory rotationHistoryOf(const LogHistory& history, std::u16string_view path, std::uint32_t depth) {
  RotationHistory result;
  result.kind = history.kind;
  result.seriesText = history.seriesText;
  // Counted before the depth limit and before the open log is left out, so it can exceed the
  // number of paths.
  result.generationCount = history.generations.size();
  const std::u16string folder = folderOfLogPath(path);
  depth = std::min(depth, RotationHistory::kMaxDepth);
  for (auto generation = history.generations.rbegin();
       generation != history.generations.rend() && result.previousPaths.size() < depth; ++generation) {
    std::u16string full = joinPath(folder, generation->name);
    // Skipped entries do not use up the depth.
    if (full == path || generation->isCurrent) continue;
    std::u16string label;
    if (history.kind == LogHistory::Kind::Numbered) {
      label = format(u"#{}", generation->number);
    } else if (history.kind == LogHistory::Kind::Dated && history.pattern) {
      label =
          formatDayNumber(*history.pattern, generation->day, generation->secondOfDay, generation->counter);
    }
    // Both lists grow together, so an index fits both; a label stays empty for other kinds or for
    // a dated history without a pattern.
    result.previousPaths.push_back(std::move(full));
    result.placeLabels.push_back(std::move(label));
  }
  return result;
}

RotationHistory readRotationHistory(std::u16string_view path, const std::optional<NamePattern>& pattern,
                                    std::uint32_t depth) {
  SeriesFolderScan scan = scanSeriesFolder(fileNameOfPath(path), pattern);
  const std::u16string folder = folderOfLogPath(path);
  for (const std::u16string& mask : seriesPatternList(scan)) {
    // A folder that cannot be listed leaves the names that arrived; the history says what they show.
    (void)listMatching(folder, mask, [&scan](const FileEntry& entry) {
      scan.offerName(entry.name);
      return true;
    });
  }
  return rotationHistoryOf(listLogHistory(scan), path, depth);
}

}  // namespace qv
