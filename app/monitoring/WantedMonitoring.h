#pragma once
// Which files the window keeps open in the background: the enabled monitored sources of the settings
// and the files the running alerts watch, less those a tab already reads.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "core/settings/records/MonitoredSource.h"

namespace qv::app {

// One file to keep open in the background, by its absolute path.
struct WantedSource {
  std::u16string path;
  MonitoredSource source;
};

struct WantedMonitoringInput {
  bool safeMode = false;
  std::vector<MonitoredSource> settingsSources;
  std::vector<MonitoredSource> alertWatchList;
  // The absolute paths that tabs read, and those of the background documents now open.
  std::vector<std::u16string> tabPaths;
  std::vector<std::u16string> backgroundPaths;
};

// The alert watch list: one entry per file source of each enabled alert that can run over new lines,
// with the source's dated-series pattern when it names one. Paths are made absolute; each path once.
std::vector<MonitoredSource> alertWatchList(const std::vector<AlertDefinition>& definitions);

// The wanted set, in order: enabled settings sources first, then the alert watch list. A path that a
// tab reads is not wanted; an alert entry that follows a dated series is not wanted either while a tab
// or another background document reads a file of that series. A path wanted through the settings keeps
// the settings' source. Nothing in safe mode.
std::vector<WantedSource> wantedMonitoredSources(const WantedMonitoringInput& input);

}  // namespace qv::app
