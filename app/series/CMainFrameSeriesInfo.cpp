// The rotation facts of an open log for AI clients, from the series tracker, the series bindings, the
// rotation histories received and the views.

#include "app/frame/CMainFrame.h"
#include "app/series/SeriesFrameState.h"
#include "core/text/DisplayText.h"
#include "documents/session/DocumentSession.h"
#include "series/info/SeriesInfo.h"
#include "series/readings/NameReading.h"
#include "series/rotation/RotationHistory.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
// Ends all three kinds of answer that seriesInfoForMcp gives. The history is looked up by
// documentId, which may be the series' LIVE document instead of the one asked about, while viewId
// stays with the asked document's own tab; 0 means no tab and so not pinned.
void CMainFrame::fillSeriesHistoryInfo(std::uint32_t documentId, SeriesInfo& info,
                                       std::uint32_t viewId) const {
  const DocumentSession* session = workspace_ ? workspace_->findEntryById(documentId) : nullptr;
  info.depth = historyDepthOf(session != nullptr ? session->rotationInfo() : SeriesChoice{});
  if (const RotationResult* history = rotationHistoryOf(documentId)) {
    info.generationsKnown = static_cast<std::uint32_t>(history->generationCount);
    // A source name the caller has already set wins; the history's text only fills the gap.
    if (info.logicalSource.empty()) info.logicalSource = history->seriesText;
    for (const std::u16string& path : history->previousPaths) {
      // The list stops at the chosen depth while generationsKnown keeps the whole count: with a
      // depth of 3 and five paths, the first three are listed, and with a depth of 0 none.
      if (info.previousGenerations.size() >= info.depth) break;
      info.previousGenerations.push_back(path);
    }
  }
  const ViewState* view = viewId != 0 && workspace_ ? workspace_->findView(viewId) : nullptr;
  info.pinnedGeneration = view != nullptr && view->pinnedGeneration;
}

std::optional<SeriesInfo> CMainFrame::seriesInfoForMcp(std::uint32_t documentId) const {
  if (!workspace_ || !series_) return std::nullopt;
  const DocumentSession* session = workspace_->findEntryById(documentId);
  SeriesInfo info;
  const FileSeriesTracker::Series* series = seriesOf(documentId);
  std::optional<std::uint32_t> bindingDocument;
  // The document's own view: the last one not pinned, else the first.
  std::uint32_t ownView = 0;
  const std::vector<std::uint32_t> views = workspace_->viewsOfDocument(documentId);
  for (const std::uint32_t viewId : views)
    if (const ViewState* view = workspace_->findView(viewId); view != nullptr && !view->pinnedGeneration)
      ownView = viewId;
  if (ownView == 0 && !views.empty()) ownView = views.front();
  const ViewState* own = ownView != 0 ? workspace_->findView(ownView) : nullptr;
  if (series == nullptr && series_->tracker) {
    // A series tab reading another generation than the series' LIVE file.
    for (const auto& [seriesId, binding] : series_->bindings) {
      const ViewState* tab = workspace_->findView(binding.seriesView);
      // A tab that shows the binding's own document is on the LIVE file, so it says nothing about
      // an earlier one.
      if (tab == nullptr || tab->documentId != documentId || binding.documentKey == documentId) continue;
      series = series_->tracker->findSeries(seriesId);
      // Kept because the history is then read under the LIVE document of the binding, not under
      // the earlier file asked about.
      bindingDocument = binding.documentKey;
      info.thisFileIsPrevious = true;
    }
  }
  // A pinned file without a series of its own is reported as not following, even when the tracker
  // still follows the log it belongs to.
  if (series == nullptr && own != nullptr && own->pinnedGeneration && session != nullptr) {
    info.historyKind = readingsOfName(fileNameOfPath(session->path())).empty() ? u"numbered" : u"dated";
    info.state = u"off";
    info.seriesMode = u"off";
    info.pinnedGeneration = true;
    // The file counts as its own current generation until a tracked series in the same folder,
    // whose pattern matches its name, supplies the LIVE path.
    info.currentGeneration = session->path();
    if (series_->tracker) {
      for (const auto& [seriesId, entry] : series_->tracker->series()) {
        if (!entry.pattern || entry.folder != folderOfLogPath(session->path()) ||
            entry.pattern->match(fileNameOfPath(session->path())).status != NameMatch::Status::Match) {
          continue;
        }
        info.activePath = info.currentGeneration = entry.livePath;
        info.logicalSource = entry.pattern->text();
      }
    }
    info.thisIsCurrentGeneration = session->path() == info.currentGeneration;
    fillSeriesHistoryInfo(documentId, info, ownView);
    return info;
  }
  // A series judged NotASeries falls through to the numbered history below.
  if (series != nullptr && series->state != FileSeriesTracker::SeriesState::NotASeries) {
    info.state = std::u16string(seriesStateName(series->state));
    // Switching counts as following: the series is only between two files.
    info.following = series->state == FileSeriesTracker::SeriesState::Following ||
                     series->state == FileSeriesTracker::SeriesState::Switching;
    info.seriesMode = std::u16string(seriesModeName(series->mode));
    if (series->pattern) {
      info.pattern = series->pattern->text();
      info.parsedTimestamp = formatDayNumber(*series->pattern, series->liveValues.day,
                                             series->liveValues.secondOfDay, series->liveValues.counter);
    }
    info.patternChosen = series->chosenPattern.has_value();
    info.activePath = series->livePath;
    info.previousPath = series->previousPath;
    info.newerPath = series->nextPath.value_or(std::u16string());
    info.historyKind = u"dated";
    // This is about the tab, while following is about the series: a pinned tab on a followed
    // series gives following true and followsRotation false.
    info.followsRotation = info.following && !(own != nullptr && own->pinnedGeneration);
    info.logicalSource = info.pattern;
    info.currentGeneration = series->livePath;
    info.thisIsCurrentGeneration =
        !info.thisFileIsPrevious && session != nullptr && session->path() == series->livePath;
    // The history comes from the LIVE document when the tab shows an earlier file, but the pin
    // still comes from the tab's own view.
    fillSeriesHistoryInfo(bindingDocument.value_or(documentId), info, ownView);
    info.switches = series->switches;
    info.lastSwitch = series->lastSwitch;
    if (!info.following) info.reason = series->why;
    return info;
  }
  const RotationResult* history = rotationHistoryOf(documentId);
  // Without a dated series only a numbered history can be described; any other document gets no
  // answer.
  if (session == nullptr || history == nullptr || history->kind != LogHistory::Kind::Numbered)
    return std::nullopt;
  info.historyKind = u"numbered";
  // Every mode but following the original file counts as following, since the pathname then leads
  // to the new file.
  info.following = session->rotationFollowMode() != DocumentSession::kFollowOriginalFile;
  info.state = info.following ? u"following" : u"off";
  info.seriesMode = info.following ? u"on" : u"off";
  info.followsRotation = info.following && !(own != nullptr && own->pinnedGeneration);
  info.logicalSource = info.currentGeneration = session->path();
  fillSeriesHistoryInfo(documentId, info, ownView);
  return info;
}

}  // namespace qv::app
