// The rotation facts of an open log for AI clients, from the series tracker, the series bindings, the
// rotation histories received and the views.

#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/series/ISeriesHost.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "core/text/display/DisplayText.h"
#include "documents/session/DocumentSession.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "series/readings/NameReading.h"
#include "series/rotation/RotationHistory.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using SeriesInfo = mcp::InvestigationEnvironment::SeriesInfo;

// The series whose binding has adopted a view of the document as an older file; the last such binding.
std::optional<std::uint32_t> seriesAdoptingDocument(const SeriesFrameState& state, const Workspace& workspace,
                                                    std::uint32_t documentId) {
  std::optional<std::uint32_t> found;
  // The map is walked in series id order without stopping, so if series 3 and 7 both qualify, 7 is
  // returned.
  for (const auto& [seriesId, binding] : state.bindings) {
    for (const std::uint32_t viewId : binding.olderViews) {
      const ViewState* view = workspace.findView(viewId);
      // A listed view id is not proof enough: the view must still exist, still show this document
      // and still carry the older-file mark.
      if (view != nullptr && view->documentId == documentId && state.olderFileViews.count(viewId) != 0)
        found = seriesId;
    }
  }
  return found;
}

// The series whose series tab shows the document while the series' LIVE file is another document (the
// tab reads an older generation); the last such binding.
std::optional<std::uint32_t> seriesReadingDocument(const SeriesFrameState& state, const Workspace& workspace,
                                                   std::uint32_t documentId) {
  std::optional<std::uint32_t> found;
  for (const auto& [seriesId, binding] : state.bindings) {
    const ViewState* tab = workspace.findView(binding.seriesView);
    // A binding without a LIVE document has key 0, which differs from a real document id, so its
    // tab counts as reading an older file too.
    if (tab != nullptr && tab->documentId == documentId && binding.documentKey != documentId)
      found = seriesId;
  }
  return found;
}

// Among the views of the document, the last one that is not pinned, or the first when all are.
std::uint32_t ownViewOf(const Workspace& workspace, std::uint32_t documentId) {
  const std::vector<std::uint32_t> views = workspace.viewsOfDocument(documentId);
  // 0 means no unpinned view was found; it is also the result for a document that no view shows.
  std::uint32_t own = 0;
  for (const std::uint32_t viewId : views)
    if (const ViewState* view = workspace.findView(viewId); view != nullptr && !view->pinnedGeneration)
      own = viewId;
  return own == 0 && !views.empty() ? views.front() : own;
}

}  // namespace

// Adds the depth, the earlier generations and the pin to facts the caller has already set. The
// history comes from documentId and the pin from viewId, and the two may belong to different
// documents.
void SeriesComponent::fillSeriesHistoryInfo(std::uint32_t documentId, SeriesInfo& info,
                                            std::uint32_t viewId) const {
  const DocumentSession* session = workspace() ? workspace()->findEntryById(documentId) : nullptr;
  info.depth = historyDepthOf(session != nullptr ? session->rotationInfo() : SeriesChoice{});
  if (const RotationResult* history = rotationHistoryOf(documentId)) {
    info.generationsKnown = static_cast<std::uint32_t>(history->generationCount);
    // A source the caller has already named wins; the history's text only fills a gap, such as a
    // dated series without a pattern.
    if (info.logicalSource.empty()) info.logicalSource = history->seriesText;
    for (const std::u16string& path : history->previousPaths) {
      // The paths run newest first, so the cut drops the oldest: with depth 3 and five paths the
      // first three are listed, while generationsKnown still gives the full count.
      if (info.previousGenerations.size() >= info.depth) break;
      info.previousGenerations.push_back(path);
    }
  }
  const ViewState* view = viewId != 0 && workspace() ? workspace()->findView(viewId) : nullptr;
  info.pinnedGeneration = view != nullptr && view->pinnedGeneration;
}

// Tries the answers in order: the series the document follows or is an older file of, then a
// pinned document without a series, then a numbered history. A document that fits none gets
// nullopt.
std::optional<SeriesInfo> SeriesComponent::seriesInfoForMcp(std::uint32_t documentId) const {
  if (!workspace() || !series_) return std::nullopt;
  const DocumentSession* session = workspace()->findEntryById(documentId);
  SeriesInfo info;
  std::optional<std::uint32_t> seriesId;
  if (const auto mapped = series_->seriesOfDocument.find(documentId);
      mapped != series_->seriesOfDocument.end())
    seriesId = mapped->second;
  const FileSeriesTracker::Series* series = seriesOf(documentId);
  // Only a document without a series of its own is looked up as an older file, first among adopted
  // views, then among series tabs.
  if (series == nullptr && series_->tracker) {
    seriesId = seriesAdoptingDocument(*series_, *workspace(), documentId);
    if (!seriesId) seriesId = seriesReadingDocument(*series_, *workspace(), documentId);
    series = seriesId ? series_->tracker->findSeries(*seriesId) : nullptr;
    // Stays false when a binding names a series the tracker no longer finds.
    info.thisFileIsPrevious = series != nullptr;
  }
  const std::uint32_t ownView = ownViewOf(*workspace(), documentId);
  const ViewState* own = ownView != 0 ? workspace()->findView(ownView) : nullptr;
  // ownViewOf prefers an unpinned view, so this is true only when no unpinned view of the document
  // was found.
  const bool ownPinned = own != nullptr && own->pinnedGeneration;

  if (series == nullptr && ownPinned && session != nullptr) {
    const std::u16string& path = session->path();
    info.historyKind = readingsOfName(fileNameOfPath(path)).empty() ? u"numbered" : u"dated";
    info.state = u"off";
    info.seriesMode = u"off";
    info.pinnedGeneration = true;
    // The file counts as its own current generation unless a series below claims it.
    info.currentGeneration = path;
    if (series_->tracker) {
      for (const auto& [id, binding] : series_->bindings) {
        const FileSeriesTracker::Series* entry = series_->tracker->findSeries(id);
        // The folder and the pattern must both match, since the same name pattern may be followed
        // in another folder. With several matches the last binding's LIVE file stays.
        if (entry == nullptr || !entry->pattern || entry->folder != folderOfLogPath(path) ||
            entry->pattern->match(fileNameOfPath(path)).status != NameMatch::Status::Match) {
          continue;
        }
        info.activePath = info.currentGeneration = entry->livePath;
        info.logicalSource = entry->pattern->text();
      }
    }
    // Compared after the loop, which may have put a newer LIVE path in place of the file's own.
    info.thisIsCurrentGeneration = path == info.currentGeneration;
    fillSeriesHistoryInfo(documentId, info, ownView);
    return info;
  }

  if (series != nullptr && series->state != FileSeriesTracker::SeriesState::NotASeries) {
    info.state = std::u16string(seriesStateName(series->state));
    // A series in the middle of a switch still counts as following, so it gets no reason text
    // below.
    info.following = series->state == FileSeriesTracker::SeriesState::Following ||
                     series->state == FileSeriesTracker::SeriesState::Switching;
    info.seriesMode = std::u16string(seriesModeName(series->mode));
    if (series->pattern) {
      info.pattern = series->pattern->text();
      // These values are those of the LIVE file, even when the document asked about is an older
      // one.
      info.parsedTimestamp = formatDayNumber(*series->pattern, series->liveValues.day,
                                             series->liveValues.secondOfDay, series->liveValues.counter);
    }
    info.patternChosen = series->chosenPattern.has_value();
    info.activePath = series->livePath;
    info.previousPath = series->previousPath;
    info.newerPath = series->nextPath.value_or(std::u16string());
    info.historyKind = u"dated";
    // A followed series whose document is shown only in pinned views reports following as true but
    // followsRotation as false.
    info.followsRotation = info.following && !ownPinned;
    info.logicalSource = info.pattern;
    info.currentGeneration = series->livePath;
    info.thisIsCurrentGeneration =
        !info.thisFileIsPrevious && session != nullptr && session->path() == series->livePath;
    // The history is the series' own: that of its LIVE document when a binding holds one.
    std::uint32_t historyDocument = documentId;
    if (const auto binding = seriesId ? series_->bindings.find(*seriesId) : series_->bindings.end();
        binding != series_->bindings.end() && binding->second.documentKey != 0)
      historyDocument = binding->second.documentKey;
    // For an older document 4 of a series whose LIVE document is 9, the generations come from 9
    // and the pin from the view of 4.
    fillSeriesHistoryInfo(historyDocument, info, ownView);
    info.switches = series->switches;
    info.lastSwitch = series->lastSwitch;
    if (!info.following) info.reason = series->why;
    return info;
  }

  const RotationResult* history = rotationHistoryOf(documentId);
  if (session == nullptr || history == nullptr || history->kind != LogHistory::Kind::Numbered)
    return std::nullopt;
  // Starts afresh because a series in state NotASeries also gets here, possibly with
  // thisFileIsPrevious already set.
  info = SeriesInfo{};
  info.historyKind = u"numbered";
  // For numbered logs the document's own follow mode decides, not the tracker.
  info.following = session->follow().rotationFollowMode() != DocumentFollower::kFollowOriginalFile;
  info.state = info.following ? u"following" : u"off";
  info.seriesMode = info.following ? u"on" : u"off";
  info.followsRotation = info.following && !ownPinned;
  info.logicalSource = info.currentGeneration = session->path();
  fillSeriesHistoryInfo(documentId, info, ownView);
  return info;
}

}  // namespace qv::app
