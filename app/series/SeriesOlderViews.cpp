// Tabs opened on an older file of a dated series that another tab follows (yesterday's file opened from
// the Open dialog, the recent list or a search hit): such a file never becomes a series of its own. Its
// views carry the older-file mark until the series adopts them; the rotation tick then closes each once
// its file has been read, unless it is the tab the user is reading. An adopted view stays on its
// series' binding until it closes.

#include <algorithm>

#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/series/ISeriesHost.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "core/text/display/DisplayText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "series/evidence/SeriesEvidence.h"
#include "sources/file/PathHelpers.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Whether the file is a member of the series older than its LIVE file.
bool isOlderMember(const std::u16string& path, const FileSeriesTracker::Series& series) {
  if (!series.pattern || parentPath(path) != series.folder) return false;
  const NameMatch read = series.pattern->match(fileNameOfPath(path));
  if (read.status != NameMatch::Status::Match) return false;
  return compareNameValues(NameValues{read.day, read.secondOfDay, read.counter}, series.liveValues) < 0;
}

}  // namespace

bool SeriesComponent::markOlderFileViews(std::uint32_t documentId) {
  if (!series_ || !series_->tracker || !workspace()) return false;
  const DocumentSession* session = workspace()->findEntryById(documentId);
  // A file the user asked to follow is not only read.
  if (session == nullptr || session->rotationInfo().mode == SeriesMode::On) return false;
  const bool older = std::any_of(series_->bindings.begin(), series_->bindings.end(), [&](const auto& entry) {
    const FileSeriesTracker::Series* series = series_->tracker->findSeries(entry.first);
    return !entry.second.monitorOnly && series != nullptr && isOlderMember(session->path(), *series);
  });
  if (!older) return false;
  bool marked = false;
  for (const std::uint32_t viewId : workspace()->viewsOfDocument(documentId)) {
    ViewState* view = workspace()->findView(viewId);
    if (view == nullptr || view->pinnedGeneration || view->seriesManaged) continue;
    series_->olderFileViews.insert(viewId);
    // A finished file has nothing to follow: the view rests where it is, so that the tab the user is
    // reading is never closed under them.
    view->paused = FollowState::Paused;
    view->pausePoint = session->size();
    host_.pauseTailState(viewId, session->size());
    series_->pendingSeriesViews.insert(viewId);
    marked = true;
  }
  return marked;
}

void SeriesComponent::adoptOlderViews(std::uint32_t seriesId, SeriesBinding& binding,
                                      const FileSeriesTracker::Series& series) {
  if (!workspace()) return;
  bool adopted = false;
  for (auto it = series_->pendingSeriesViews.begin(); it != series_->pendingSeriesViews.end();) {
    const ViewState* view = workspace()->findView(*it);
    const DocumentSession* session = view != nullptr ? workspace()->findEntryById(view->documentId) : nullptr;
    if (session == nullptr || series_->olderFileViews.count(*it) == 0) {
      it = series_->pendingSeriesViews.erase(it);
      continue;
    }
    if (!isOlderMember(session->path(), series)) {
      ++it;
      continue;
    }
    if (std::find(binding.olderViews.begin(), binding.olderViews.end(), *it) == binding.olderViews.end())
      binding.olderViews.push_back(*it);
    it = series_->pendingSeriesViews.erase(it);
    adopted = true;
  }
  if (adopted) queueOlderViews(seriesId);
}

void SeriesComponent::queueOlderViews(std::uint32_t seriesId) {
  if (!series_ || !workspace()) return;
  const auto found = series_->bindings.find(seriesId);
  if (found == series_->bindings.end()) return;
  std::vector<std::uint32_t>& older = found->second.olderViews;
  std::erase_if(older, [this](std::uint32_t viewId) {
    const ViewState* view = workspace()->findView(viewId);
    return view == nullptr || series_->olderFileViews.count(viewId) == 0;
  });
  const std::int64_t now = preciseNow();
  for (const std::uint32_t viewId : older) {
    const bool queued =
        std::any_of(series_->viewsToCloseWhenRead.begin(), series_->viewsToCloseWhenRead.end(),
                    [viewId](const OlderViewToClose& entry) { return entry.viewId == viewId; });
    if (!queued) series_->viewsToCloseWhenRead.push_back({viewId, now});
  }
  // The adopted views stay listed until they close: the series describes them to AI clients as its
  // older files.
}

bool SeriesComponent::closeReadOlderViews(std::int64_t now) {
  if (!series_ || !workspace()) return false;
  bool closed = false;
  std::vector<OlderViewToClose> waiting;
  for (const OlderViewToClose& entry : std::exchange(series_->viewsToCloseWhenRead, {})) {
    const ViewState* view = workspace()->findView(entry.viewId);
    if (view == nullptr || series_->olderFileViews.count(entry.viewId) == 0) continue;
    const ViewState* active = workspace()->activeView();
    const bool beingRead =
        active != nullptr && active->viewId == entry.viewId && !host_.tabLive(entry.viewId);
    if (beingRead || !isReadToEnd(now, workspace()->findEntryById(view->documentId), entry.queuedAt)) {
      waiting.push_back(entry);
      continue;
    }
    series_->olderFileViews.erase(entry.viewId);
    for (auto& [seriesId, binding] : series_->bindings) std::erase(binding.olderViews, entry.viewId);
    host_.closeView(entry.viewId);
    closed = true;
  }
  // What a close queued meanwhile stays queued.
  waiting.insert(waiting.end(), series_->viewsToCloseWhenRead.begin(), series_->viewsToCloseWhenRead.end());
  series_->viewsToCloseWhenRead = std::move(waiting);
  return closed;
}

}  // namespace qv::app
