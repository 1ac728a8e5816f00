// Dated series in the window: every file a tab shows whose name reads as a dated file is registered
// with the series tracker, its folder is watched, and when a newer file of the series appears the tab
// moves to it in place (LIVE) or remembers it as the current generation (paused). The previous file
// stays open until it has been read, then the rotation tick closes it.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/INetworkPathProbes.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/livesources/ISourceWatches.h"
#include "app/series/GenerationFormat.h"
#include "app/series/ISeriesAlerts.h"
#include "app/series/ISeriesHost.h"
#include "app/series/ISeriesMonitoring.h"
#include "app/series/ISeriesSearches.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "series/readings/NameReading.h"
#include "series/rotation/RotationHistory.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/PathHelpers.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// A next file that is not a regular file (a FIFO, a device, a link that leads nowhere) is never opened:
// reading it could wait for ever. The errno the tracker is told.
std::uint32_t irregularFileError(const std::u16string& path) {
  // Zero means the file may be opened. stat follows links, so a link to a regular file passes, a
  // dangling one gives ENOENT, and a FIFO or a directory gives EINVAL.
  struct stat seen {};
  if (::stat(toUtf8(path).c_str(), &seen) != 0) return static_cast<std::uint32_t>(errno);
  return S_ISREG(seen.st_mode) ? 0 : static_cast<std::uint32_t>(EINVAL);
}

}  // namespace

// Construction just stores references. The frame state is created by lineage or
// createSeriesTracker, whichever runs first, and the peers arrive through takePeers, which is why
// so many methods begin by testing series_.
SeriesComponent::SeriesComponent(const FrameServices& services, ISeriesHost& host)
    : host_(host),
      strip_(services.strip),
      status_(services.status),
      active_(services.activeView),
      settingsSource_(services.settings),
      executors_(services.executors) {}

// Defined here, where SeriesFrameState is a complete type, as the unique_ptr holding it needs for
// deletion.
SeriesComponent::~SeriesComponent() = default;

void SeriesComponent::registerCommands(CommandTable& table) {
  // The command ids run in the same order as the follow modes, so the distance from the first id
  // is the mode: kFollowPathname itself gives 0 and the next id gives 1. Reordering the ids or the
  // modes separately would set and check the wrong item.
  table.add(
      cmd::kFollowPathname, cmd::kFollowOriginalFile,
      [this](std::uint16_t id) {
        setRotationFollowMode(static_cast<std::uint8_t>(id - cmd::kFollowPathname));
      },
      [this](std::uint16_t id) {
        const DocumentSession* document = active_.activeDocument();
        const auto mode = static_cast<std::uint32_t>(id - cmd::kFollowPathname);
        return CommandItemState{
            document != nullptr,
            document != nullptr && std::uint32_t(document->follow().rotationFollowMode()) == mode};
      });
  // The items of these bands are made by their own menus, which set their check marks.
  table.add(
      kFollowModeBand.first, kFollowModeBand.last, [this](std::uint16_t id) { onDatedRotationCommand(id); },
      [this](std::uint16_t) {
        return CommandItemState{active_.activeDocument() != nullptr, false};
      });
  table.add(
      kPreviousFilesBand.first, kPreviousFilesBand.last, [this](std::uint16_t id) { onRotationCommand(id); },
      [this](std::uint16_t id) {
        return CommandItemState{rotationCommandAvailable(id), false};
      });
}

// Creates the frame state when needed, so a caller can hold the lineage before there is a tracker.
// createSeriesTracker keeps an existing state, and with it this same object.
std::shared_ptr<SeriesLineage> SeriesComponent::lineage() {
  if (!series_) series_ = std::make_unique<SeriesFrameState>();
  return series_->lineage;
}

Workspace* SeriesComponent::workspace() const {
  return host_.workspace();
}

const Settings& SeriesComponent::settings() const {
  return settingsSource_.settings();
}

Settings& SeriesComponent::settings() {
  return settingsSource_.settings();
}

void SeriesComponent::setStatus(const std::u16string& text, bool problem) {
  status_.setStatus(text, problem);
}

void SeriesComponent::createSeriesTracker() {
  if (!series_) series_ = std::make_unique<SeriesFrameState>();
  FileSeriesTracker::Options options;
  options.followAutomatically = settings().rotation.followDatedNames;
  // A tracker from an earlier call is stopped before it is replaced; the rest of the frame state
  // stays.
  if (series_->tracker) series_->tracker->stop();
  series_->tracker = std::make_unique<FileSeriesTracker>(executors_.backgroundExecutor(),
                                                         host_.seriesResultsPoster(), std::move(options));
}

// The tracker is stopped but not destroyed, so seriesTracker still returns it afterwards.
void SeriesComponent::backgroundWorkStops() {
  if (FileSeriesTracker* tracker = seriesTracker()) tracker->stop();
}

FileSeriesTracker* SeriesComponent::seriesTracker() const {
  return series_ ? series_->tracker.get() : nullptr;
}

// Registers a document's file as a series and ties together the tracker's series id, the binding,
// the folder watch and the document. A document that is registered already, or is kept as a
// previous file, is left alone, so repeated calls do no harm.
void SeriesComponent::followDocumentSeries(std::uint32_t documentId, bool force) {
  if (!series_ || !series_->tracker || !workspace() || series_->seriesOfDocument.count(documentId) != 0 ||
      series_->previousFileDocuments.count(documentId) != 0) {
    return;
  }
  const DocumentSession* session = workspace()->findEntryById(documentId);
  if (session == nullptr || session->options().archiveMember) return;
  const SeriesChoice& choice = session->rotationInfo();
  if (choice.mode == SeriesMode::Off) return;
  // A name without a dated reading is no series unless the user chose a pattern for it.
  if (!choice.chosenPattern && readingsOfName(fileNameOfPath(session->path())).empty()) return;
  // Following is kept when the caller forces it or when a view of the document carries
  // seriesManaged, the mark OnSeriesResults sets and which is saved with the tab. It also skips
  // the older-file test below, which would otherwise leave a restored tab merely reading its old
  // file.
  bool keepFollowing = force;
  for (const std::uint32_t viewId : workspace()->viewsOfDocument(documentId))
    if (const ViewState* view = workspace()->findView(viewId); view != nullptr && view->seriesManaged)
      keepFollowing = true;
  // An older file of a series a tab follows already is read, not followed.
  if (!keepFollowing && markOlderFileViews(documentId)) return;
  const FileSeriesTracker::Choice converted = trackerChoiceOf(choice);
  const std::uint32_t seriesId = series_->tracker->addSeries(session->path(), converted, keepFollowing);
  SeriesBinding& binding = series_->bindings[seriesId];
  binding.documentKey = documentId;
  // Without a monitor, or when no wildcard can be formed, the series has no folder watch and
  // folderWatchId is not set. It is then scanned on the rotation tick's periodic requests instead
  // of on folder changes.
  if (host_.tailMonitor()) {
    const std::u16string mask = seriesScanWildcard(fileNameOfPath(session->path()), converted.chosenPattern);
    if (!mask.empty()) {
      binding.folderWatchId =
          host_.tailMonitor()->addFolder(folderOfLogPath(session->path()), mask, RefreshMode{});
      series_->seriesOfWatch[binding.folderWatchId] = seriesId;
    }
  }
  series_->seriesOfDocument[documentId] = seriesId;
}

// The return value says whether the key belongs to a series folder. It is true even when no
// tracker exists to scan, because the watch is still one of ours.
bool SeriesComponent::onSeriesFolderWatch(std::uint64_t watchKey) {
  if (!series_) return false;
  const auto found = series_->seriesOfWatch.find(watchKey);
  if (found == series_->seriesOfWatch.end()) return false;
  // Taking the observation lets the monitor report the folder's next change.
  if (host_.tailMonitor()) (void)host_.tailMonitor()->takeObservation(watchKey);
  if (series_->tracker) series_->tracker->requestScan(found->second);
  return true;
}

void SeriesComponent::requestSeriesScanOf(std::uint32_t documentId) {
  if (!series_ || !series_->tracker) return;
  if (const auto found = series_->seriesOfDocument.find(documentId); found != series_->seriesOfDocument.end())
    series_->tracker->requestScan(found->second);
}

// Undoes followDocumentSeries. The binding is erased last because the steps before it still read
// its view, older views and watch id; any reference to it that a caller holds is invalid
// afterwards.
void SeriesComponent::detachSeries(std::uint32_t documentId) {
  if (!series_) return;
  const auto mapped = series_->seriesOfDocument.find(documentId);
  if (mapped == series_->seriesOfDocument.end()) return;
  const std::uint32_t seriesId = mapped->second;
  series_->seriesOfDocument.erase(mapped);
  const auto binding = series_->bindings.find(seriesId);
  // The series may have moved on to another document. Its binding then belongs to that one and
  // must survive, so just the stale mapping is removed.
  if (binding == series_->bindings.end() || binding->second.documentKey != documentId) return;
  if (ViewState* tab = workspace() ? workspace()->findView(binding->second.seriesView) : nullptr)
    tab->generationPath.clear();
  for (const std::uint32_t viewId : binding->second.olderViews) series_->olderFileViews.erase(viewId);
  if (binding->second.folderWatchId != 0) {
    if (host_.tailMonitor()) host_.tailMonitor()->remove(binding->second.folderWatchId);
    series_->seriesOfWatch.erase(binding->second.folderWatchId);
  }
  if (series_->tracker) series_->tracker->remove(seriesId);
  series_->bindings.erase(binding);
}

// Clears what is kept under this document id. An entry in previousFilesToClose may remain, since
// the rotation tick discards it once the document is gone.
void SeriesComponent::forgetSeriesDocument(std::uint32_t documentId) {
  if (!series_) return;
  detachSeries(documentId);
  series_->histories.erase(documentId);
  series_->sameNameRotations.erase(documentId);
  series_->replacementsSeen.erase(documentId);
  series_->previousFileDocuments.erase(documentId);
}

const FileSeriesTracker::Series* SeriesComponent::seriesOf(std::uint32_t documentId) const {
  if (!series_ || !series_->tracker) return nullptr;
  const auto mapped = series_->seriesOfDocument.find(documentId);
  return mapped == series_->seriesOfDocument.end() ? nullptr : series_->tracker->findSeries(mapped->second);
}

// The pattern is given out only while the series is following or switching. In other states the
// caller gets nothing, even if the tracker has a pattern on record.
std::optional<NamePattern> SeriesComponent::seriesPatternOf(std::uint32_t documentId) const {
  const FileSeriesTracker::Series* series = seriesOf(documentId);
  if (series == nullptr || !series->pattern) return std::nullopt;
  if (series->state != FileSeriesTracker::SeriesState::Following &&
      series->state != FileSeriesTracker::SeriesState::Switching) {
    return std::nullopt;
  }
  return series->pattern;
}

std::uint32_t SeriesComponent::seriesViewOf(SeriesBinding& binding) {
  if (!workspace()) return 0;
  // The remembered tab is kept as long as it exists, even when it now shows another document, such
  // as an older generation. This lets applySeriesSwitch still find the series' tab after the user
  // has moved it.
  if (binding.seriesView != 0 && workspace()->findView(binding.seriesView) != nullptr)
    return binding.seriesView;
  binding.seriesView = 0;
  // A tab pinned to its generation must not be moved, so it never becomes the series tab.
  const auto eligible = [&](const ViewState* view) {
    return view != nullptr && view->documentId == binding.documentKey && !view->pinnedGeneration;
  };
  // The active tab is preferred, then the first eligible view of the document. With none, the
  // result is 0 and the search is repeated on the next call.
  if (const ViewState* active = workspace()->activeView(); eligible(active)) {
    binding.seriesView = active->viewId;
  } else {
    for (const std::uint32_t viewId : workspace()->viewsOfDocument(binding.documentKey)) {
      if (!eligible(workspace()->findView(viewId))) continue;
      binding.seriesView = viewId;
      break;
    }
  }
  return binding.seriesView;
}

// Brings the window in line with the tracker. It runs on the tracker's message and on every
// rotation tick, so each step below compares with what the binding or view last recorded and does
// nothing when that is unchanged.
void SeriesComponent::OnSeriesResults() {
  if (!series_ || !series_->tracker || host_.exiting() || !workspace()) return;
  FileSeriesTracker& tracker = *series_->tracker;
  // Switches go first because they change which document a binding stands for; the loop over the
  // bindings must see the new one.
  for (const SeriesSwitch& next : tracker.collectSwitches()) applySeriesSwitch(next);
  for (const FileSeriesTracker::Note& note : tracker.takeNotes()) {
    const FileSeriesTracker::Series* series = tracker.findSeries(note.seriesId);
    std::u16string path = series != nullptr ? series->livePath : std::u16string();
    if (note.level == 0) {
      appLog(LogCategory::Monitoring, note.text, std::move(path));
    } else {
      logToOutput(LogCategory::Monitoring, note.text, std::move(path));
    }
  }
  bool refresh = false;
  for (auto& [seriesId, binding] : series_->bindings) {
    const FileSeriesTracker::Series* series = tracker.findSeries(seriesId);
    if (series == nullptr) continue;
    const bool following = series->state == FileSeriesTracker::SeriesState::Following ||
                           series->state == FileSeriesTracker::SeriesState::Switching;
    if (binding.monitorOnly) {
      followedWithoutTab(binding, *series, following);
      continue;
    }
    if (workspace()->findEntryById(binding.documentKey) == nullptr) continue;
    // Older views are sorted out before a series tab is picked, as the adoption may change what
    // the binding holds.
    if (series->pattern) adoptOlderViews(seriesId, binding, *series);
    const std::uint32_t tab = seriesViewOf(binding);
    if (ViewState* view = workspace()->findView(tab); view != nullptr && view->seriesManaged != following) {
      // Saved with the tab, so that a restored tab goes on following from an older file.
      view->seriesManaged = following;
      if (following) requestRotationHistory(binding.documentKey);
      refresh = true;
    }
    // The text is empty while the series is not followed, so losing the pattern counts as a change
    // just as gaining one does, and the alerts are worked out again in both cases.
    std::u16string patternText = following && series->pattern ? series->pattern->text() : std::u16string();
    if (patternText != binding.patternText) {
      binding.patternText = std::move(patternText);
      // Alerts that name another file of the series apply to this one once its pattern is known.
      peers_->alerts.takeAlertMatches(binding.documentKey);
      peers_->alerts.applyDocumentLiveAlerts(binding.documentKey);
      refresh = true;
    }
    // The history is read again after a scan has completed, not on every pass: with scans at 5 and
    // scansSeen at 5 nothing is requested, at 6 one request goes out.
    if (series->scans != binding.scansSeen) {
      binding.scansSeen = series->scans;
      requestRotationHistory(binding.documentKey);
    }
  }
  if (refresh) {
    strip_.requestStatusStripRefresh();
    host_.refreshWorkspaceView();
  }
  peers_->inspector.scheduleInspectorRefresh();
}

void SeriesComponent::followedWithoutTab(SeriesBinding& binding, const FileSeriesTracker::Series& series,
                                         bool following) {
  // A file without a tab has its session with the monitoring peer, not necessarily in the
  // workspace. Returning before patternText is stored means a session that turns up later still
  // gets its alerts.
  DocumentSession* session = peers_->monitoring.findAnySession(binding.documentKey);
  if (session == nullptr) return;
  std::u16string patternText = following && series.pattern ? series.pattern->text() : std::u16string();
  if (patternText == binding.patternText) return;
  binding.patternText = std::move(patternText);
  // Alerts that name another file of the series apply to this one once its pattern is known.
  const std::optional<NamePattern> pattern = seriesPatternOf(binding.documentKey);
  peers_->alerts.takeAlertMatches(session->id());
  peers_->alerts.applyBackgroundLiveAlerts(*session, pattern ? &*pattern : nullptr);
}

// Moves a series to its next file. Until the file has been opened, the binding and the tracker's
// live path stay as they were, so a failure just hands the file to retryOpen and a later attempt
// starts again from the top.
void SeriesComponent::applySeriesSwitch(const SeriesSwitch& next) {
  if (!series_ || !series_->tracker || !workspace()) return;
  FileSeriesTracker& tracker = *series_->tracker;
  const auto found = series_->bindings.find(next.seriesId);
  if (found == series_->bindings.end()) return;
  // A next file on a share that does not answer at once is taken when it answers, never holding the
  // window; one that is not there goes to the tracker's retries.
  if (peers_->probes.probeNetworkPath(fullPathName(next.toPath), [this, next](const PathObservation& seen) {
        // This runs when the probe answers, and the frame state may have changed by then, so the
        // checks are repeated. The switch is captured by value because the caller's list does not
        // live that long.
        if (!series_ || !series_->tracker) return;
        if (!seen.exists) {
          series_->tracker->retryOpen(next.seriesId, seen.error != 0 ? seen.error : ENOENT);
          return;
        }
        // The second run skips the probe, which would otherwise be started again without end. It
        // looks the binding up afresh, since the series may have been detached during the wait.
        peers_->probes.withoutNetworkProbe([this, &next] { applySeriesSwitch(next); });
      }))
    return;
  SeriesBinding& binding = found->second;
  if (binding.monitorOnly) {
    // Without a tab there is nothing to retarget. If the session is on the next file already, the
    // tracker is just told so; otherwise the monitoring peer carries out the move.
    const DocumentSession* live = peers_->monitoring.findAnySession(binding.documentKey);
    if (live != nullptr && live->path() == next.toPath) {
      tracker.moveLive(next.seriesId, next.toPath);
    } else if (const std::uint32_t refused = irregularFileError(next.toPath); refused != 0) {
      tracker.retryOpen(next.seriesId, refused);
    } else {
      peers_->monitoring.followSeriesForMonitors(next.seriesId, binding, next);
    }
    return;
  }
  const DocumentSession* previous = workspace()->findEntryById(binding.documentKey);
  // The document already stands at the new path. Confirming it with moveLive is enough, and
  // opening it again would make a needless helper tab.
  if (previous != nullptr && previous->path() == next.toPath) {
    tracker.moveLive(next.seriesId, next.toPath);
    return;
  }
  if (previous == nullptr) return;
  if (const std::uint32_t refused = irregularFileError(next.toPath); refused != 0) {
    tracker.retryOpen(next.seriesId, refused);
    return;
  }
  // These values are copied because they are needed after openDocument has changed the workspace.
  // The previous pointer is not read beyond that call.
  const std::uint32_t previousKey = binding.documentKey;
  const std::u16string previousPath = previous->path();
  const SeriesChoice choice = previous->rotationInfo();
  // What the user opened, so that AI clients judge the next file as one the series followed to.
  const OpenedFile firstFile = previous->openedFile();
  const std::uint32_t tab = seriesViewOf(binding);
  const ViewState* tabView = workspace()->findView(tab);
  // The tab counts as live only if it still shows the previous document and follows its end. A tab
  // that is paused, or was moved to an older generation, stays where the user is reading, and the
  // new file is merely noted on it.
  const bool tabLiveNow = tabView != nullptr && tabView->documentId == previousKey && host_.tabLive(tab);
  const std::optional<std::uint32_t> alreadyOpen = workspace()->findOpenDocument(next.toPath);
  // Two series must not share one document, as seriesOfDocument holds a single series id for it.
  // This series is given up in favour of the other; the detach erases the binding, so the method
  // has to return here.
  if (alreadyOpen && series_->seriesOfDocument.count(*alreadyOpen) != 0) {
    appLog(LogCategory::Monitoring, u"Dated series: the next file is followed in another tab already",
           next.toPath);
    detachSeries(previousKey);
    host_.refreshWorkspaceView();
    return;
  }
  // Listed before openDocument runs, because the helper tab it makes would otherwise look like a
  // tab the user had opened.
  const std::vector<std::uint32_t> viewsBefore =
      alreadyOpen ? workspace()->viewsOfDocument(*alreadyOpen) : std::vector<std::uint32_t>{};

  // Opened into the series tab's pane; the helper tab the workspace makes is closed once the series tab
  // shows the new file.
  const LeafLookup leaf = workspace()->layout().findLeafOf(tab);
  // Opening a document can change the active tab, so the present one is remembered and activated
  // again below.
  const std::uint32_t activeBefore = workspace()->activeView() ? workspace()->activeView()->viewId : 0;
  OpenOptions options;
  options.pane = leaf.paneId;
  options.paneGiven = leaf.found;
  options.startPaused = !tabLiveNow;
  if (previous->options().encoding != 0) options.encoding = previous->options().encoding;
  carryFormatOf(*previous, options);
  auto opened = workspace()->openDocument(next.toPath, options);
  if (!opened) {
    const Error& error = opened.error();
    // The tracker is given an errno. When the error has no code of its own, its kind picks one:
    // AccessDenied with code 0 becomes EACCES, and a kind not named here becomes EIO.
    std::uint32_t code = error.code;
    if (code == 0)
      code = error.kind == ErrorKind::NotFound       ? ENOENT
             : error.kind == ErrorKind::AccessDenied ? EACCES
                                                     : EIO;
    tracker.retryOpen(next.seriesId, code);
    return;
  }
  const std::uint32_t newKey = opened->documentId;
  series_->lineage->record(previousPath, next.toPath);
  tracker.moveLive(next.seriesId, next.toPath);
  // The mapping and the binding's documentKey have to change together. detachSeries compares the
  // two, and if they disagreed it would leave the binding, its folder watch and the tracked series
  // behind.
  series_->seriesOfDocument.erase(previousKey);
  series_->seriesOfDocument[newKey] = next.seriesId;
  binding.documentKey = newKey;
  // An empty text makes the next OnSeriesResults see a changed pattern and apply the alerts to the
  // new document.
  binding.patternText.clear();
  if (DocumentSession* session = workspace()->findEntryById(newKey)) {
    session->setRotationInfo(choice);
    // A file that was open already keeps its own record of how it was opened; one opened by this
    // switch takes over the record of the series' first file.
    if (!alreadyOpen) session->continueSeriesOf(firstFile);
  }
  peers_->sources.refreshSource(newKey);

  const std::u16string newName(fileNameOfPath(next.toPath));
  const std::u16string previousName(fileNameOfPath(previousPath));
  const auto hasNoView = [this](std::uint32_t documentId) {
    return workspace()->viewsOfDocument(documentId).empty();
  };
  // The new file had tabs of its own, so the series passes to them: all are recorded in the
  // binding, and the first unpinned one becomes the series tab. The old tab keeps its document and
  // loses its note of a newer generation. The previous document is queued for closing if no view
  // is left on it.
  if (!viewsBefore.empty()) {
    binding.seriesView = 0;
    for (const std::uint32_t viewId : viewsBefore) {
      binding.views.insert(viewId);
      const ViewState* view = workspace()->findView(viewId);
      if (binding.seriesView == 0 && view != nullptr && !view->pinnedGeneration) binding.seriesView = viewId;
    }
    if (ViewState* old = workspace()->findView(tab)) old->generationPath.clear();
    if (hasNoView(previousKey)) closePreviousFileLater(previousKey);
    setStatus(format(u"{} is open in another tab already - that tab follows the log now", newName), false);
  } else if (tabView != nullptr) {
    const std::uint32_t helperTab = opened->viewId;
    // Compared with the tab that was active before the opening, so the focus call at the end is
    // made only if the user was in the series tab. A switch in a background tab leaves the focus
    // alone.
    const bool hadFocus = activeBefore == tab;
    // A live tab is moved to the new document and its generationPath is cleared, as it now shows
    // the current file. A tab that is not live keeps its document, and generationPath records the
    // newer file for it.
    if (tabLiveNow) {
      retargetView(tab, newKey, true);
      if (ViewState* view = workspace()->findView(tab)) view->generationPath.clear();
    } else if (ViewState* view = workspace()->findView(tab)) {
      view->generationPath = next.toPath;
    }
    if (helperTab != tab) {
      // While the tab stays on its file the new document is kept without a tab of its own.
      closeHelperView(helperTab, tabLiveNow);
    }
    // The file the tab stays on: the previous one while paused, or an older generation it was moved to.
    const DocumentSession* shown = workspace()->findView(tab)
                                       ? workspace()->findEntryById(workspace()->findView(tab)->documentId)
                                       : nullptr;
    const std::u16string shownName =
        shown != nullptr ? std::u16string(fileNameOfPath(shown->path())) : previousName;
    if (activeBefore != 0 && workspace()->findView(activeBefore) != nullptr)
      workspace()->activateDocument(activeBefore);
    if (tabLiveNow) {
      // Asked after the tab has been moved and the helper closed, so a view found here is another
      // tab, such as a pinned one. In that case the file stays open and the message says so.
      const bool previousUnused = hasNoView(previousKey);
      if (previousUnused) closePreviousFileLater(previousKey);
      setStatus(previousUnused
                    ? format(u"Switched to {} - the previous file, {}, is closed once its last "
                             u"lines are read",
                             newName, previousName)
                    : format(u"Switched to {} - {} stays open in its pinned tab", newName, previousName),
                false);
    } else {
      setStatus(format(u"{} is the current file of this log - the tab stays on {} where you are reading (Go "
                       u"to Current Generation)",
                       newName, shownName),
                false);
      if (hasNoView(previousKey)) closePreviousFileLater(previousKey);
    }
    if (hadFocus) host_.focusActiveView();
  }
  appLog(
      LogCategory::Monitoring,
      format(u"Rotation: {} follows {} (was {}){}", tabView != nullptr ? u"the tab" : u"the series", newName,
             previousName, tabLiveNow ? u"" : u" - the tab stays on the generation the user reads"),
      next.toPath);
  // A file monitored in the background by its name moves on with the log, as the tab does.
  bool monitoredMoved = false;
  // Both sides are compared as full path names, so two spellings of one path still match. More
  // than one monitored source may match, and the settings are saved once, only if at least one
  // moved.
  const std::u16string fromPath = fullPathName(next.fromPath);
  for (MonitoredSource& source : settings().monitoredSources) {
    if (fullPathName(source.path) != fromPath) continue;
    source.path = next.toPath;
    monitoredMoved = true;
  }
  if (monitoredMoved) settingsSource_.scheduleSettingsSave();
  // By now seriesOfDocument names the new document, so the request can find the series' pattern.
  // Asked any earlier, it would have fallen back on the chosen pattern or on none.
  requestRotationHistory(newKey);
  strip_.requestStatusStripRefresh();
  host_.refreshWorkspaceView();
  peers_->monitoring.openMonitoredSources();
  peers_->inspector.scheduleInspectorRefresh();
}

// Points an existing tab at another document without closing it. With a size of 4096 and keepAtEnd
// set, top becomes 4096 and the tab is live; without it, top is 0 and the tab is paused.
// pausePoint is 4096 in both cases.
void SeriesComponent::retargetView(std::uint32_t viewId, std::uint32_t documentId, bool keepAtEnd) {
  ViewState* view = workspace() ? workspace()->findView(viewId) : nullptr;
  const DocumentSession* session = workspace() ? workspace()->findEntryById(documentId) : nullptr;
  if (view == nullptr || session == nullptr || view->documentId == documentId) return;
  // The tail state is stored while the view still names the old document, and forgotten once it
  // names the new one. The running search and count are cancelled because their results would be
  // positions in the old file.
  host_.storeTailState(viewId);
  workspace()->cancelSearch(viewId);
  workspace()->cancelMatchCount(viewId);
  // Display settings and the find text stay; places belong to the old file.
  view->documentId = documentId;
  view->top = keepAtEnd ? session->size() : 0;
  view->topRow = 0;
  view->hScroll = 0;
  view->caret = view->anchor = 0;
  view->paused = keepAtEnd ? FollowState::Live : FollowState::Paused;
  view->pausePoint = session->size();
  view->hasTarget = false;
  view->findState = FindState::None;
  view->findMatch.reset();
  view->format = session->formatReference();
  host_.forgetTailState(viewId);
  workspace()->refreshDisplayNames();
}

void SeriesComponent::closeHelperView(std::uint32_t viewId, bool keepDocument) {
  if (!workspace() || workspace()->findView(viewId) == nullptr) return;
  // Read before the view is closed, as the view can no longer be asked afterwards.
  const std::uint32_t documentId = workspace()->findView(viewId)->documentId;
  if (!keepDocument) {
    // The document stays open without a tab: a view of it keeps it from being dropped.
    workspace()->findView(viewId)->documentId = 0;
  }
  workspace()->closeView(viewId);
  host_.forgetTailState(viewId);
  // The source's watch is given up only if closing the view really removed the document from the
  // workspace.
  if (workspace()->findEntryById(documentId) == nullptr) peers_->sources.sourceClosed(documentId);
}

// Queues a document for the rotation tick, which closes it after its quiet time. One that a view
// still shows is refused, and one queued already keeps its first time, so repeated calls do not
// put off the closing.
void SeriesComponent::closePreviousFileLater(std::uint32_t documentId) {
  if (!series_ || documentId == 0 || !workspace()) return;
  if (workspace()->findEntryById(documentId) != nullptr && !workspace()->viewsOfDocument(documentId).empty())
    return;
  for (const PreviousFileToClose& queued : series_->previousFilesToClose)
    if (queued.documentId == documentId) return;
  series_->previousFilesToClose.push_back({documentId, preciseNow()});
}

// These handlers use the peers without testing them, so takePeers must have run before the first
// event arrives.
void SeriesComponent::subscribe(FrameEvents& events) {
  events.secondTicked.subscribe([this] { onRotationTick(); });
  events.messages.subscribe(FrameMessage::SeriesResults, [this](std::uint64_t) { OnSeriesResults(); });
  events.messages.subscribe(FrameMessage::RotationSwitch, [this](std::uint64_t) { OnRotation(); });
  events.settingsApplied.subscribe([this](const SettingsChange& change) {
    if (change.before.rotation.followDatedNames != change.after.rotation.followDatedNames &&
        seriesTracker() != nullptr)
      seriesTracker()->setFollowAutomatically(change.after.rotation.followDatedNames);
    if (change.before.rotation.seriesHistory == change.after.rotation.seriesHistory || !series_) return;
    // Tabs that follow the default depth list their previous generations again at the new one.
    std::vector<std::uint32_t> documents;
    for (const auto& [seriesId, binding] : series_->bindings)
      if (!binding.monitorOnly) documents.push_back(binding.documentKey);
    for (const auto& [documentId, entry] : series_->histories) documents.push_back(documentId);
    // A document can appear both in the bindings and in the histories. Sorting and removing
    // repeats turns 4, 7 and 4, 9 into 4, 7, 9, so document 4 is read once.
    std::sort(documents.begin(), documents.end());
    documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
    for (const std::uint32_t documentId : documents) requestRotationHistory(documentId);
  });
}

// One object stands behind all of these interfaces, so whatever a peer calls through any of them
// works on the same series_ state.
void SeriesComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IStatusSeries>(*this);
  peers.offer<IFollowedSeries>(*this);
  peers.offer<ILiveSeries>(*this);
  peers.offer<IInspectedSeries>(*this);
  peers.offer<ISeriesRecords>(*this);
  peers.offer<ITabFacts>(*this);
}

void SeriesComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.monitoring = peers.take<ISeriesMonitoring>(),
               .sources = peers.take<ISourceWatches>(),
               .inspector = peers.take<IInspectorRefresh>(),
               .alerts = peers.take<ISeriesAlerts>(),
               .probes = peers.take<INetworkPathProbes>(),
               .searches = peers.take<ISeriesSearches>()});
}

}  // namespace qv::app
