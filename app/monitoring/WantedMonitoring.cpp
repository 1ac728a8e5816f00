/*
 * Builds the list of files to keep open in the background from plain input values, keeping no
 * state between calls. alertWatchList reduces alert definitions to monitored sources, and
 * wantedMonitoredSources merges a list of that kind with the sources from the settings. Both add
 * an entry only after checking the ones already taken, so the first source for a path wins. Paths
 * are compared exactly, character by character; just the folder check for a series ignores case.
 */
#include "app/monitoring/WantedMonitoring.h"

#include <algorithm>
#include <optional>

#include "alerts/live/LiveAlertsForFile.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "series/patterns/NamePattern.h"
#include "sources/file/PathHelpers.h"

namespace qv::app {
namespace {

bool containsPath(const std::vector<std::u16string>& paths, std::u16string_view path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

bool wantedAlready(const std::vector<WantedSource>& wanted, std::u16string_view path) {
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](const WantedSource& entry) { return entry.path == path; });
}

// Whether `other` is a file of the monitored series of `path`: the same folder (ignoring case, as the
// series rules compare folders) and a name the series pattern recognises.
bool isMonitoredSeriesFile(std::u16string_view path, const NamePattern& pattern, std::u16string_view other) {
  if (!equalsIgnoreCase(parentFolder(path), parentFolder(other))) return false;
  return pattern.match(fileNameOfPath(other)).status == NameMatch::Status::Match;
}

// Without a pattern, or with one that does not parse, the answer is false, so the entry stays
// wanted for its own file.
bool seriesReadElsewhere(const WantedMonitoringInput& input, const std::u16string& path,
                         const MonitoredSource& entry) {
  if (!entry.seriesPattern || entry.seriesPattern->empty()) return false;
  const std::optional<NamePattern> pattern = parseNamePattern(*entry.seriesPattern);
  if (!pattern) return false;
  for (const std::u16string& tab : input.tabPaths)
    if (isMonitoredSeriesFile(path, *pattern, tab)) return true;
  // The entry's own file is passed over here. If it counted, an entry already open in the
  // background would find itself and drop out of the wanted set at the next call.
  for (const std::u16string& background : input.backgroundPaths)
    if (background != path && isMonitoredSeriesFile(path, *pattern, background)) return true;
  return false;
}

}  // namespace

std::vector<MonitoredSource> alertWatchList(const std::vector<AlertDefinition>& definitions) {
  std::vector<MonitoredSource> list;
  for (const AlertDefinition& definition : definitions) {
    if (!definition.enabled) continue;
    for (const SearchSource& source : definition.condition.sources) {
      if (source.kind != SourceKind::source || source.path.empty()) continue;
      const std::u16string path = fullPathName(source.path);
      // A later source with the same path is skipped even when it names another series; the first
      // entry's pattern stays.
      if (path.empty() || std::any_of(list.begin(), list.end(),
                                      [&](const MonitoredSource& entry) { return entry.path == path; }))
        continue;
      // Only an alert that runs over this file's new lines needs it open (metric alerts, alerts with
      // problems and disabled ones do not).
      if (liveAlertsForFile({definition}, path, nullptr).empty()) continue;
      MonitoredSource entry;
      entry.path = path;
      if (!source.series.empty()) {
        entry.series = SeriesMode::On;
        entry.seriesPattern = source.series;
      }
      list.push_back(std::move(entry));
    }
  }
  return list;
}

std::vector<WantedSource> wantedMonitoredSources(const WantedMonitoringInput& input) {
  std::vector<WantedSource> wanted;
  if (input.safeMode) return wanted;
  for (const MonitoredSource& source : input.settingsSources) {
    if (!source.enabled || source.path.empty()) continue;
    std::u16string path = fullPathName(source.path);
    if (path.empty() || containsPath(input.tabPaths, path) || wantedAlready(wanted, path)) continue;
    wanted.push_back({std::move(path), source});
  }
  for (const MonitoredSource& entry : input.alertWatchList) {
    const std::u16string& path = entry.path;
    // The path is used as it comes, without fullPathName, so the watch list must already hold
    // absolute paths, as alertWatchList produces them.
    if (containsPath(input.tabPaths, path) || wantedAlready(wanted, path)) continue;
    if (seriesReadElsewhere(input, path, entry)) continue;
    wanted.push_back({path, entry});
  }
  return wanted;
}

}  // namespace qv::app
