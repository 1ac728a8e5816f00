// Dated series that no tab shows: a file kept open in the background (for an alert or as a monitored
// source) whose name reads as dated is followed by the series tracker as a tab's file is. When the next
// day's file appears, the next file opens in the background under the same watcher, the alert or the
// monitored source names it from then on, and the previous file is read to its end before it closes.
// A dated file that does not exist yet is registered too, so that a newer file of its series is taken.

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/IMonitoredAlerts.h"
#include "app/monitoring/IMonitoringHost.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/SeriesFrameState.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "series/readings/NameReading.h"
#include "series/rotation/RotationHistory.h"
#include "sources/file/PathHelpers.h"
#include "sources/watch/TailMonitor.h"

namespace qv::app {
namespace {

std::u16string seriesTagOf(std::uint32_t seriesId) {
  return utf8ToUtf16(std::to_string(seriesId));
}

std::optional<std::uint32_t> seriesIdOfTag(const std::optional<std::u16string>& tag) {
  if (!tag || tag->empty()) return std::nullopt;
  const std::string text = toUtf8(*tag);
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

// Whether the source asks for its file to be followed as a dated series.
bool followsDatedSeries(const std::u16string& path, const MonitoredSource& source) {
  if (source.series == SeriesMode::Off) return false;
  if (source.seriesPattern && !source.seriesPattern->empty()) return true;
  return !readingsOfName(fileNameOfPath(path)).empty();
}

}  // namespace

std::uint32_t MonitoringComponent::registerMonitorSeries(const std::u16string& path,
                                                         const MonitoredSource& source,
                                                         std::uint32_t documentKey) {
  if (!peers_->series.state() || !peers_->series.state()->tracker) return 0;
  FileSeriesTracker::Choice choice;
  choice.mode = source.series;
  if (source.seriesPattern && !source.seriesPattern->empty())
    choice.chosenPattern = parseNamePattern(*source.seriesPattern);
  choice.historyDepth = source.seriesHistory;
  // Kept following even while a newer file exists: a watcher that starts late takes the newest file.
  const std::uint32_t seriesId = peers_->series.state()->tracker->addSeries(path, choice, true);
  SeriesBinding& binding = peers_->series.state()->bindings[seriesId];
  binding.documentKey = documentKey;
  binding.monitorOnly = true;
  if (host_.tailMonitor()) {
    const std::u16string mask = seriesScanWildcard(fileNameOfPath(path), choice.chosenPattern);
    if (!mask.empty()) {
      binding.folderWatchId = host_.tailMonitor()->addFolder(folderOfLogPath(path), mask, RefreshMode{});
      peers_->series.state()->seriesOfWatch[binding.folderWatchId] = seriesId;
    }
  }
  if (documentKey != 0) peers_->series.state()->seriesOfDocument[documentKey] = seriesId;
  return seriesId;
}

void MonitoringComponent::trackDocumentSeries(std::uint32_t sessionId, const std::u16string& path,
                                              const MonitoredSource& source,
                                              const std::optional<std::u16string>& seriesTag) {
  if (!peers_->series.state() || !peers_->series.state()->tracker ||
      peers_->series.state()->seriesOfDocument.count(sessionId) != 0)
    return;
  // A next file opened for a series already followed: the switch binds it.
  if (const std::optional<std::uint32_t> seriesId = seriesIdOfTag(seriesTag);
      seriesId && peers_->series.state()->bindings.count(*seriesId) != 0)
    return;
  // A series registered while its file was missing binds the file now that it opened.
  if (const auto waiting = peers_->series.state()->seriesOfWaitingPath.find(path);
      waiting != peers_->series.state()->seriesOfWaitingPath.end()) {
    const std::uint32_t seriesId = waiting->second;
    peers_->series.state()->seriesOfWaitingPath.erase(waiting);
    if (const auto binding = peers_->series.state()->bindings.find(seriesId);
        binding != peers_->series.state()->bindings.end() && binding->second.documentKey == 0) {
      binding->second.documentKey = sessionId;
      peers_->series.state()->seriesOfDocument[sessionId] = seriesId;
      return;
    }
  }
  if (!followsDatedSeries(path, source)) return;
  registerMonitorSeries(path, source, sessionId);
}

void MonitoringComponent::registerSeriesWatch(const std::u16string& path, const MonitoredSource& source) {
  if (!peers_->series.state() || !peers_->series.state()->tracker ||
      peers_->series.state()->seriesOfWaitingPath.count(path) != 0)
    return;
  if (!followsDatedSeries(path, source)) return;
  const std::uint32_t seriesId = registerMonitorSeries(path, source, 0);
  if (seriesId == 0) return;
  peers_->series.state()->seriesOfWaitingPath[path] = seriesId;
  // An alert that names its dated series waits for the series' newest file, not for this path alone.
  const auto alertEntry =
      std::find_if(alertWatchList_.begin(), alertWatchList_.end(), [&](const auto& entry) {
        return entry.path == path && entry.seriesPattern && !entry.seriesPattern->empty();
      });
  if (alertEntry != alertWatchList_.end())
    logToOutput(LogCategory::Alerts,
                u"An alert's dated series: its file is not there - Varnek looks for the newest file of " +
                    *alertEntry->seriesPattern,
                path);
}

void MonitoringComponent::pruneSeriesWatches() {
  if (!peers_->series.state() || !backgroundDocuments_) return;
  for (auto it = peers_->series.state()->seriesOfWaitingPath.begin();
       it != peers_->series.state()->seriesOfWaitingPath.end();) {
    const auto binding = peers_->series.state()->bindings.find(it->second);
    const bool stillWaiting = backgroundDocuments_->waiting().count(it->first) != 0;
    if (stillWaiting && binding != peers_->series.state()->bindings.end()) {
      ++it;
      continue;
    }
    if (binding != peers_->series.state()->bindings.end() && binding->second.documentKey == 0) {
      if (binding->second.folderWatchId != 0) {
        if (host_.tailMonitor()) host_.tailMonitor()->remove(binding->second.folderWatchId);
        peers_->series.state()->seriesOfWatch.erase(binding->second.folderWatchId);
      }
      if (peers_->series.state()->tracker) peers_->series.state()->tracker->remove(binding->first);
      peers_->series.state()->bindings.erase(binding);
    }
    it = peers_->series.state()->seriesOfWaitingPath.erase(it);
  }
}

void MonitoringComponent::followMovedMonitorPaths(std::vector<MonitoredSource>& entries) const {
  if (!peers_->series.state() || peers_->series.state()->movedMonitorPaths.empty()) return;
  std::vector<MonitoredSource> followed;
  for (MonitoredSource& entry : entries) {
    // Each step names a newer file; the bound guards a chain that someone made circular.
    for (int step = 0; step < 64; ++step) {
      const auto moved = peers_->series.state()->movedMonitorPaths.find(entry.path);
      if (moved == peers_->series.state()->movedMonitorPaths.end() || moved->second == entry.path) break;
      entry.path = moved->second;
    }
    if (std::none_of(followed.begin(), followed.end(),
                     [&](const MonitoredSource& kept) { return kept.path == entry.path; }))
      followed.push_back(std::move(entry));
  }
  entries = std::move(followed);
}

bool MonitoringComponent::isPreviousSeriesFile(const std::u16string& path) const {
  if (!peers_->series.state()) return false;
  return std::any_of(peers_->series.state()->backgroundPreviousFiles.begin(),
                     peers_->series.state()->backgroundPreviousFiles.end(),
                     [&](const BackgroundPreviousFile& file) { return file.path == path; });
}

void MonitoringComponent::followSeriesForMonitors(std::uint32_t seriesId, SeriesBinding& binding,
                                                  const SeriesSwitch& next) {
  if (!peers_->series.state() || !peers_->series.state()->tracker || !backgroundDocuments_) return;
  FileSeriesTracker& tracker = *peers_->series.state()->tracker;
  BackgroundDocuments& background = *backgroundDocuments_;
  const std::u16string previousPath = fullPathName(next.fromPath);
  const std::u16string nextPath = fullPathName(next.toPath);

  DocumentSession* previous = binding.documentKey != 0 ? background.session(binding.documentKey) : nullptr;
  MonitoredSource* settingsSource = nullptr;
  for (MonitoredSource& source : settings_.settings().monitoredSources) {
    if (fullPathName(source.path) == previousPath) {
      settingsSource = &source;
      break;
    }
  }
  const MonitoredSource* alertEntry = nullptr;
  if (settingsSource == nullptr)
    for (const MonitoredSource& entry : alertWatchList_)
      if (entry.path == previousPath) alertEntry = &entry;
  if ((previous == nullptr && binding.documentKey != 0) ||
      (settingsSource == nullptr && alertEntry == nullptr)) {
    peers_->series.detachSeries(binding.documentKey);
    return;
  }

  MonitoredSource moved = settingsSource != nullptr ? *settingsSource : *alertEntry;
  moved.path = nextPath;
  // The pattern the tracker confirmed goes with the file, so that the alerts of the series match it.
  if (const FileSeriesTracker::Series* series = tracker.findSeries(seriesId);
      series != nullptr && series->pattern && (!moved.seriesPattern || moved.seriesPattern->empty()))
    moved.seriesPattern = series->pattern->text();
  // The format carries on while the next file has too little content to tell.
  std::optional<FormatReference> format;
  if (previous != nullptr && moved.format.empty()) format = previous->formatReference();
  if (!openBackgroundSource(nextPath, 0, &moved, seriesTagOf(seriesId), format)) {
    tracker.retryOpen(seriesId, EBUSY);
    return;
  }
  const std::u16string nextName(fileNameOfPath(nextPath));
  peers_->series.state()->movedMonitorPaths[previousPath] = nextPath;
  if (alertEntry != nullptr) {
    appLog(LogCategory::Alerts, u"An alert follows its dated series to " + nextName, nextPath);
  } else {
    settingsSource->path = nextPath;
    settings_.scheduleSettingsSave();
  }
  DocumentSession* opened = nullptr;
  if (const auto found = background.documents().find(nextPath); found != background.documents().end())
    opened = found->second.session.get();
  if (previous != nullptr) {
    peers_->series.state()->lineage->record(previousPath, nextPath);
    // The previous file keeps being read, and its last lines reach the alerts, until the tick closes it.
    peers_->series.state()->backgroundPreviousFiles.push_back({previousPath, previous->id(), preciseNow()});
    peers_->series.state()->seriesOfDocument.erase(binding.documentKey);
    appLog(LogCategory::Monitoring, u"Monitored file follows its dated series to " + nextName, nextPath);
  }
  tracker.moveLive(seriesId, nextPath);
  binding.documentKey = opened != nullptr ? opened->id() : 0;
  if (opened != nullptr) peers_->series.state()->seriesOfDocument[opened->id()] = seriesId;
  binding.patternText.clear();
  peers_->series.state()->seriesOfWaitingPath.erase(previousPath);
  scheduleMonitoringUpdate();
}

void MonitoringComponent::closeReadBackgroundPreviousFiles(std::int64_t now) {
  if (!peers_->series.state() || !backgroundDocuments_) return;
  std::vector<BackgroundPreviousFile> waiting;
  for (BackgroundPreviousFile& file : std::exchange(peers_->series.state()->backgroundPreviousFiles, {})) {
    const DocumentSession* session = backgroundDocuments_->session(file.sessionId);
    if (session != nullptr && !isReadToEnd(now, session, file.queuedAt)) {
      waiting.push_back(std::move(file));
      continue;
    }
    if (session == nullptr) continue;
    // Matches of its last lines that the alerts have not taken yet go to them first.
    alerts_.takeAlertMatches(file.sessionId);
    closeBackgroundDocument(file.path);
  }
  peers_->series.state()->backgroundPreviousFiles = std::move(waiting);
}

}  // namespace qv::app
