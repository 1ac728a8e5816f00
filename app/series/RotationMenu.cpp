// The rotation menu of a tab (its history button and "Rotation History..." of the tab menu): the
// current file, the previous files of the log's rotation history, and the commands to show a previous
// file in the tab, open it in a pinned tab, pin the file the tab shows, and follow rotation or not.

#include <QMenu>

#include <algorithm>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/commands/CommandIds.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/livesources/ISourceWatches.h"
#include "app/series/GenerationFormat.h"
#include "app/series/ISeriesHost.h"
#include "app/series/ISeriesSearches.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/display/DisplayText.h"
#include "documents/session/DocumentSession.h"
#include "series/readings/NameReading.h"
#include "sources/archive/ArchiveJobHost.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "sources/file/PathHelpers.h"
#include "ui/menus/PopupMenu.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// An earlier file that rotation compressed is read decompressed, as its own compressed log's tab is.
bool isCompressedGeneration(std::u16string_view path) {
  return isCompressedStreamKind(archiveKindOfName(fileNameOfPath(path)));
}
// Each listed path takes one id in the show range and one in the open range, so this also bounds
// the ids: the show ids have to stay below kOpenPreviousGenerationFirst.
constexpr std::size_t kMaxMenuPaths = 16;

QAction* addRotationItem(QMenu& menu, int id, const std::u16string& text, bool enabled,
                         bool checked = false) {
  QAction* action = ui::addMenuCommand(menu, id, text);
  action->setEnabled(enabled);
  if (checked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  return action;
}

// Every "&" becomes "+", so that a file name is never read as a mnemonic.
std::u16string menuSafeText(std::u16string_view text) {
  std::u16string safe(text);
  std::replace(safe.begin(), safe.end(), u'&', u'+');
  return safe;
}

}  // namespace

// Falls back from the path remembered by the tab to the LIVE file of its series and then to the
// document's own path. Empty only when the tab or its document is gone.
std::u16string SeriesComponent::currentGenerationPathOf(std::uint32_t viewId) const {
  const ViewState* view = workspace() ? workspace()->findView(viewId) : nullptr;
  const DocumentSession* session = view != nullptr ? workspace()->findEntryById(view->documentId) : nullptr;
  if (session == nullptr) return {};
  // Has to come first: while this path is set the tab's document is an earlier file, and the later
  // fallbacks could name that file as the current one.
  if (!view->generationPath.empty()) return view->generationPath;
  if (const FileSeriesTracker::Series* series = seriesOf(view->documentId)) return series->livePath;
  return session->path();
}

// Gives 0 for a tab that does not follow, 1 for one that follows, 2 for one showing an earlier
// file for now and 3 for a pinned one. The pin is tested first, so a pinned tab is 3 whatever its
// series does.
std::uint8_t SeriesComponent::rotationStateOf(std::uint32_t viewId) const {
  const ViewState* view = workspace() ? workspace()->findView(viewId) : nullptr;
  if (view == nullptr || !series_ || workspace()->findEntryById(view->documentId) == nullptr) return 0;
  if (view->pinnedGeneration) return 3;
  if (!view->generationPath.empty()) return 2;
  const FileSeriesTracker::Series* series = seriesOf(view->documentId);
  const bool follows = series != nullptr && (series->state == FileSeriesTracker::SeriesState::Following ||
                                             series->state == FileSeriesTracker::SeriesState::Switching);
  const RotationResult* history = rotationHistoryOf(view->documentId);
  // A numbered log has no tracked series, so its history and the document's follow mode decide: it
  // follows unless the mode is to stay with the original file.
  const bool numbered = history != nullptr && history->kind == LogHistory::Kind::Numbered &&
                        workspace()->findEntryById(view->documentId)->follow().rotationFollowMode() !=
                            DocumentFollower::kFollowOriginalFile;
  return follows || numbered ? 1 : 0;
}

bool SeriesComponent::rotationCommandAvailable(std::uint32_t id) const {
  const ViewState* active = workspace() ? workspace()->activeView() : nullptr;
  if (active == nullptr || workspace()->findEntryById(active->documentId) == nullptr) return false;
  const std::uint8_t state = rotationStateOf(active->viewId);
  switch (id) {
    case cmd::kGoToCurrentGeneration:
      return state == 2;
    case cmd::kPinThisGeneration:
      return state != 3;
    case cmd::kFollowRotationToggle:
      return state != 3;
    case cmd::kRotationHistory:
    case cmd::kSearchRotationHistory:
      return true;
    default:
      break;
  }
  // The previous files of the menu last shown.
  const std::size_t index = id >= cmd::kOpenPreviousGenerationFirst ? id - cmd::kOpenPreviousGenerationFirst
                                                                    : id - cmd::kShowPreviousGenerationFirst;
  // The first test is needed because an id below the show range would wrap in the subtraction
  // above. The index is checked against the list of the last menu, so before a menu is shown no
  // previous file is available.
  return id >= cmd::kShowPreviousGenerationFirst && series_ && index < series_->menuPaths.size();
}

bool SeriesComponent::showOwnTabMenu(std::uint32_t viewId, QPoint screen) {
  const ViewState* view = workspace() ? workspace()->findView(viewId) : nullptr;
  if (view == nullptr || workspace()->findEntryById(view->documentId) == nullptr) return false;
  showRotationMenu(viewId, screen);
  return true;
}

// Builds the menu from the tab's state and history, waits for a choice and hands it to
// onRotationCommand. The view and the paths are left in series_, since the command ids are only
// positions in menuPaths.
void SeriesComponent::showRotationMenu(std::uint32_t viewId, QPoint screen) {
  const ViewState* view = workspace() ? workspace()->findView(viewId) : nullptr;
  const DocumentSession* session = view != nullptr ? workspace()->findEntryById(view->documentId) : nullptr;
  if (session == nullptr || !series_) return;
  const std::uint8_t state = rotationStateOf(viewId);
  const std::u16string ownPath = session->path();
  const std::u16string ownName(fileNameOfPath(ownPath));
  const std::u16string current = currentGenerationPathOf(viewId);
  series_->menuView = viewId;
  series_->menuPaths.clear();

  QMenu menu(host_.menuParent());
  if (state == 3) {
    // The ids 1 and 2 belong to rows that only inform; they are disabled, so they are never run as
    // commands.
    addRotationItem(menu, 1, u"Pinned generation - this tab stays on " + menuSafeText(ownName), false);
    menu.addSeparator();
  }
  // The current file heads the menu. It is checked and disabled when the tab already shows it, and
  // otherwise leads back to it.
  const bool showsCurrent = current == ownPath;
  addRotationItem(
      menu, cmd::kGoToCurrentGeneration,
      menuSafeText(fileNameOfPath(current)) + (showsCurrent ? u"\tCurrent" : u"\tCurrent - Go to it"),
      !showsCurrent, showsCurrent);

  const RotationResult* history = rotationHistoryOf(view->documentId);
  // A tab on an earlier file may have no history under its own document, so the history of the
  // current file is used if that file is open.
  if (history == nullptr) {
    if (const std::optional<std::uint32_t> live = workspace()->findOpenDocument(current))
      history = rotationHistoryOf(*live);
  }
  std::vector<std::u16string> labels;
  if (history != nullptr) {
    // The limit counts the paths kept, not those looked at, so skipping the current file costs no
    // place in the menu.
    for (std::size_t i = 0; i < history->previousPaths.size() && series_->menuPaths.size() < kMaxMenuPaths;
         ++i) {
      if (history->previousPaths[i] == current) continue;
      series_->menuPaths.push_back(history->previousPaths[i]);
      // Labels are added in step with menuPaths, not with the history: once a path is skipped the
      // two indexes differ. A path without a label gets an empty one.
      labels.push_back(i < history->placeLabels.size() ? history->placeLabels[i] : std::u16string());
    }
  }
  for (std::size_t i = 0; i < series_->menuPaths.size(); ++i) {
    // The row of the file the tab shows is checked and disabled, so it cannot be chosen again.
    const bool shown = series_->menuPaths[i] == ownPath;
    std::u16string label = labels[i];
    if (shown) label += label.empty() ? u"Shown" : u"  Shown";
    std::u16string text = menuSafeText(fileNameOfPath(series_->menuPaths[i]));
    if (!label.empty()) text += u"\t" + label;
    addRotationItem(menu, cmd::kShowPreviousGenerationFirst + static_cast<int>(i), text, !shown, shown);
  }
  // State 0 says that no rotation was seen; in the other states the tab belongs to a rotating log
  // whose earlier files are just not listed yet.
  if (series_->menuPaths.empty()) {
    addRotationItem(menu, 2, state != 0 ? u"No previous file listed yet" : u"No rotation seen for this file",
                    false);
  }
  menu.addSeparator();
  if (!series_->menuPaths.empty()) {
    QMenu* newTabs = menu.addMenu(QString::fromUtf16(u"Open a Previous File in a &New Tab"));
    for (std::size_t i = 0; i < series_->menuPaths.size(); ++i)
      ui::addMenuCommand(*newTabs, cmd::kOpenPreviousGenerationFirst + static_cast<int>(i),
                         menuSafeText(fileNameOfPath(series_->menuPaths[i])));
  }
  addRotationItem(menu, cmd::kPinThisGeneration,
                  u"&Pin This Generation (a tab that stays on " + menuSafeText(ownName) + u")", state != 3);
  addRotationItem(menu, cmd::kSearchRotationHistory, u"&Search the Rotation History...", true);
  menu.addSeparator();
  // A tab showing an earlier file still counts as following, so for it the row offers to stop.
  // Only a pinned tab cannot toggle.
  addRotationItem(menu, cmd::kFollowRotationToggle,
                  state == 1 || state == 2 ? u"Stop &Following Rotation (stay on this file)"
                                           : u"&Follow Rotation (move to the newest file)",
                  state != 3);
  const int chosen =
      ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), host_.menuParent());
  // The lower bound and the enabled test drop every result that is not a command this menu offered
  // as available.
  if (chosen >= static_cast<int>(cmd::kGoToCurrentGeneration) && ui::isEnabledMenuCommand(menu, chosen))
    onRotationCommand(static_cast<std::uint16_t>(chosen));
}

void SeriesComponent::onRotationCommand(std::uint16_t id) {
  if (!workspace() || !series_) return;
  const ViewState* active = workspace()->activeView();
  // The tab of the last menu is used while it exists and is the active one; otherwise the active
  // tab takes its place, so an old menuView does not catch a later command. Only going to the
  // current generation keeps the menu's tab when another one is active.
  std::uint32_t target = workspace()->findView(series_->menuView) != nullptr ? series_->menuView : 0;
  if (target == 0 || (active != nullptr && active->viewId != target && id != cmd::kGoToCurrentGeneration))
    target = active != nullptr ? active->viewId : 0;
  if (target == 0) return;
  if (id == cmd::kGoToCurrentGeneration) return goToCurrentGeneration(target);
  if (id == cmd::kPinThisGeneration) return pinThisGeneration(target);
  if (id == cmd::kFollowRotationToggle) return toggleFollowRotation(target);
  if (id == cmd::kSearchRotationHistory) return searchRotationHistory(target);
  if (id == cmd::kRotationHistory) {
    // The command brings no mouse position, so the menu opens near the corner of the tab area.
    return showRotationMenu(target, host_.workspacePointOnScreen(QPoint(40, 4)));
  }
  const bool newTab = id >= cmd::kOpenPreviousGenerationFirst;
  const std::size_t index =
      newTab ? id - cmd::kOpenPreviousGenerationFirst : id - cmd::kShowPreviousGenerationFirst;
  if (id < cmd::kShowPreviousGenerationFirst || index >= series_->menuPaths.size()) return;
  // A copy, so that the path stays valid if the list is rebuilt while the file is being opened.
  const std::u16string path = series_->menuPaths[index];
  if (newTab) return openPreviousFileInNewTab(target, path);
  showPreviousFile(target, path);
}

// Finds or opens the document of a path without leaving it a tab of its own. None means either
// that the open failed, with the reason in the status bar, or that a compressed file is still
// being decompressed and the tab will be changed later; callers just stop in both cases.
std::optional<std::uint32_t> SeriesComponent::openGenerationDocument(std::uint32_t viewId,
                                                                     const std::u16string& path) {
  const ViewState* view = workspace()->findView(viewId);
  const DocumentSession* session = view != nullptr ? workspace()->findEntryById(view->documentId) : nullptr;
  if (session == nullptr) return std::nullopt;
  if (const std::optional<std::uint32_t> open = workspace()->findOpenDocument(path)) return open;
  if (isCompressedGeneration(path)) {
    // The second lookup, by path, is what ends the round trip of a compressed file: once its job
    // has opened it, showPreviousFile comes back here and finds it.
    if (const DocumentSession* open = workspace()->sessionByPath(path)) return open->id();
    if (!host_.archiveJobs()) return std::nullopt;
    // Decompressing takes a while: the document opens in the background and the tab shows it then.
    MemberOpenRequest request;
    // Runs when the job is done, so the tab that asked may have been closed by then. The view made
    // by the open is closed either way, because the asking tab is to show the document.
    request.opened = [this, viewId, path](std::uint32_t documentId, std::uint32_t newView) {
      series_->previousFileDocuments.insert(documentId);
      closeHelperView(newView, false);
      if (workspace()->findView(viewId) != nullptr) {
        showPreviousFile(viewId, path);
      } else {
        host_.refreshWorkspaceView();
      }
    };
    host_.archiveJobs()->openArchivePath(path, request);
    return std::nullopt;
  }
  const LeafLookup leaf = workspace()->layout().findLeafOf(viewId);
  // The file is opened in the pane of the asking tab and starts paused. An encoding of 0 is not
  // carried over.
  OpenOptions options;
  options.pane = leaf.paneId;
  options.paneGiven = leaf.found;
  options.startPaused = true;
  if (session->options().encoding != 0) options.encoding = session->options().encoding;
  carryFormatOf(*session, options);
  auto opened = workspace()->openDocument(path, options);
  if (!opened) {
    setStatus(u"Cannot open " + std::u16string(fileNameOfPath(path)) + u": " + errorText(opened.error()),
              true);
    return std::nullopt;
  }
  series_->previousFileDocuments.insert(opened->documentId);
  closeHelperView(opened->viewId, false);
  // Brings the asking tab to the front again, after the open gave the document a view for a
  // moment.
  workspace()->activateDocument(viewId);
  peers_->sources.refreshSource(opened->documentId);
  return opened->documentId;
}

void SeriesComponent::showPreviousFile(std::uint32_t viewId, const std::u16string& path) {
  // Read before the tab changes its document. A tab that goes from app.log to app.log.1 remembers
  // app.log; when it then goes on to app.log.2, the remembered path is returned and app.log stays
  // the current file.
  const std::u16string current = currentGenerationPathOf(viewId);
  const ViewState* view = workspace()->findView(viewId);
  if (view == nullptr) return;
  const std::uint32_t oldDocument = view->documentId;
  const std::optional<std::uint32_t> document = openGenerationDocument(viewId, path);
  if (!document) return;
  retargetView(viewId, *document, false);
  // The view is looked up again after retargeting. Setting this path is what puts the tab in state
  // 2 and lets it return.
  if (ViewState* shown = workspace()->findView(viewId)) shown->generationPath = current;
  // A document that still carries a series stays open without a tab, because the series is
  // followed through it. Any other one left without views is closed.
  if (workspace()->viewsOfDocument(oldDocument).empty() && series_->seriesOfDocument.count(oldDocument) == 0)
    closePreviousFileLater(oldDocument);
  requestRotationHistory(*document);
  setStatus(u"Showing the previous file " + std::u16string(fileNameOfPath(path)) +
                u" in this tab - Go to Current Generation returns to " +
                std::u16string(fileNameOfPath(current)),
            false);
  strip_.requestStatusStripRefresh();
  host_.refreshWorkspaceView();
}

void SeriesComponent::goToCurrentGeneration(std::uint32_t viewId) {
  const ViewState* view = workspace()->findView(viewId);
  if (view == nullptr) return;
  const std::u16string current = currentGenerationPathOf(viewId);
  const std::uint32_t oldDocument = view->documentId;
  const DocumentSession* shown = workspace()->findEntryById(oldDocument);
  // Already on the current file, so no document changes and the tab is only set live. The command
  // is a toggle, so it must not be sent to a tab that is live.
  if (shown == nullptr || shown->path() == current) {
    if (!host_.tabLive(viewId)) host_.dispatchCommand(cmd::kToggleLive);
    return;
  }
  const std::optional<std::uint32_t> document = openGenerationDocument(viewId, current);
  if (!document) return;
  // The file is now shown as the current one, so it loses the mark of a previous file that
  // openGenerationDocument may just have given it.
  series_->previousFileDocuments.erase(*document);
  retargetView(viewId, *document, true);
  // Without the remembered path the tab leaves state 2 and its series or own path counts as
  // current again.
  if (ViewState* moved = workspace()->findView(viewId)) moved->generationPath.clear();
  if (workspace()->viewsOfDocument(oldDocument).empty()) closePreviousFileLater(oldDocument);
  setStatus(u"Current file of this log: " + std::u16string(fileNameOfPath(current)) + u" - LIVE", false);
  strip_.requestStatusStripRefresh();
  host_.refreshWorkspaceView();
  host_.focusActiveView();
}

// Opens the file in a pinned tab next to the asking one, which keeps its own document. A
// compressed file takes the way through the archive jobs and gets its pin only when the job is
// done.
void SeriesComponent::openPreviousFileInNewTab(std::uint32_t viewId, const std::u16string& path) {
  if (isCompressedGeneration(path) && host_.archiveJobs()) {
    // Captures the ids by value, because the job may call it after this method has returned.
    const auto pinAfter = [this, viewId](std::uint32_t newView) {
      if (ViewState* view = workspace()->findView(newView)) view->pinnedGeneration = true;
      placeTabAfter(newView, viewId);
      host_.refreshWorkspaceView();
    };
    const DocumentSession* open = workspace()->sessionByPath(path);
    const std::vector<std::uint32_t> views =
        open != nullptr ? workspace()->viewsOfDocument(open->id()) : std::vector<std::uint32_t>{};
    // A compressed file that already has a tab is not opened again: its first tab is pinned and
    // moved here.
    if (!views.empty()) return pinAfter(views.front());
    MemberOpenRequest request;
    request.opened = [this, pinAfter](std::uint32_t documentId, std::uint32_t newView) {
      series_->previousFileDocuments.insert(documentId);
      pinAfter(newView);
    };
    host_.archiveJobs()->openArchivePath(path, request);
    return;
  }
  const LeafLookup leaf = workspace()->layout().findLeafOf(viewId);
  // Has to be asked before the open, after which the file would be found in any case. A file that
  // was open already is not marked as a previous file.
  const bool known = workspace()->findOpenDocument(path).has_value();
  OpenOptions options;
  options.pane = leaf.paneId;
  options.paneGiven = leaf.found;
  options.startPaused = true;
  options.alwaysNew = false;
  auto opened = workspace()->openDocument(path, options);
  if (!opened) {
    setStatus(u"Cannot open " + std::u16string(fileNameOfPath(path)) + u": " + errorText(opened.error()),
              true);
    return;
  }
  if (!known) {
    series_->previousFileDocuments.insert(opened->documentId);
    peers_->sources.refreshSource(opened->documentId);
  }
  if (ViewState* view = workspace()->findView(opened->viewId)) view->pinnedGeneration = true;
  placeTabAfter(opened->viewId, viewId);
  host_.refreshWorkspaceView();
}

// Leaves the tab as it is and adds a second view of the same document that is pinned and paused at
// the same place. The tab itself goes on following the log.
void SeriesComponent::pinThisGeneration(std::uint32_t viewId) {
  const ViewState* view = workspace()->findView(viewId);
  const LeafLookup leaf = workspace()->layout().findLeafOf(viewId);
  if (view == nullptr || !leaf.found) return;
  // Comes before the copy below, so that what it stores in the view is copied too.
  host_.storeTailState(viewId);
  const std::uint32_t documentId = view->documentId;
  // A copy of the whole view, since the pointer need not stay valid once a view is added.
  const ViewState copyOf = *view;
  const std::optional<std::uint32_t> added = workspace()->addView(documentId, leaf.paneId);
  if (!added) return;
  if (ViewState* pinned = workspace()->findView(*added)) {
    pinned->pinnedGeneration = true;
    pinned->top = copyOf.top;
    // Caret and anchor get the same position, so a selection is not taken along.
    pinned->caret = pinned->anchor = copyOf.caret;
    pinned->paused = FollowState::Paused;
    pinned->pausePoint = copyOf.pausePoint;
  }
  placeTabAfter(*added, viewId);
  workspace()->activateDocument(viewId);
  const DocumentSession* session = workspace()->findEntryById(documentId);
  setStatus(u"Pinned " + std::u16string(session ? fileNameOfPath(session->path()) : u"") +
                u" in a tab of its own - it stays on this file when the log rotates",
            false);
  host_.refreshWorkspaceView();
}

// Does nothing unless both tabs are in the same pane, so a tab that opened elsewhere stays there.
void SeriesComponent::placeTabAfter(std::uint32_t viewId, std::uint32_t afterViewId) {
  const LeafLookup leaf = workspace()->layout().findLeafOf(afterViewId);
  if (!leaf.found || workspace()->layout().findLeafOf(viewId).paneId != leaf.paneId) return;
  const std::vector<std::uint32_t>& tabs = workspace()->layout().findPane(leaf.paneId)->pane().tabs;
  const auto after = std::find(tabs.begin(), tabs.end(), afterViewId);
  const auto place = std::find(tabs.begin(), tabs.end(), viewId);
  if (after == tabs.end() || place == tabs.end()) return;
  // The index counts the tabs once the moved one has left its place. In A B C D, moving D after B
  // gives 1 + 1 = 2, so A B D C; moving A after C gives 2, because C has moved down to 1, so B C A
  // D.
  const std::int64_t wanted = (after - tabs.begin()) + (place > after ? 1 : 0);
  host_.moveTab(viewId, wanted);
}

void SeriesComponent::toggleFollowRotation(std::uint32_t viewId) {
  const ViewState* view = workspace()->findView(viewId);
  DocumentSession* session = view != nullptr ? workspace()->findEntryById(view->documentId) : nullptr;
  if (session == nullptr || view->pinnedGeneration) return;
  // Read once before anything changes: only state 0 turns following on, while 1 and 2 turn it off.
  const bool on = rotationStateOf(viewId) == 0;
  const std::u16string name(fileNameOfPath(session->path()));
  // A readable date in the name, a chosen pattern or an existing series makes the log dated. Any
  // other log rotates by renaming, and the choice is then between the pathname and the original
  // file.
  const bool dated = !readingsOfName(name).empty() || session->rotationInfo().chosenPattern ||
                     series_->seriesOfDocument.count(view->documentId) != 0;
  // The commands dispatched below name no tab, so this tab has to be the active one first.
  workspace()->activateDocument(viewId);
  if (!dated) {
    host_.dispatchCommand(on ? cmd::kFollowPathname : cmd::kFollowOriginalFile);
    // Set after the command, so that this text replaces one the command may have shown.
    setStatus(on ? u"This tab follows the new file when " + name + u" rotates"
                 : std::u16string(u"This tab stays with this file when it is renamed"),
              false);
    host_.refreshWorkspaceView();
    return;
  }
  // Turning off from an earlier file returns to the current one first, so that the choice is made
  // for the document of the current file.
  if (!on && !view->generationPath.empty()) goToCurrentGeneration(viewId);
  // The view is looked up again because the step above may have given the tab another document.
  const ViewState* now = workspace()->findView(viewId);
  if (now == nullptr) return;
  DocumentSession* document = workspace()->findEntryById(now->documentId);
  if (document == nullptr) return;
  SeriesChoice choice = document->rotationInfo();
  choice.mode = on ? SeriesMode::On : SeriesMode::Off;
  applySeriesChoice(now->documentId, choice);
  setStatus(on ? std::u16string(u"This tab follows the log's rotation - the newest file")
               : u"This tab stays on " + std::u16string(fileNameOfPath(document->path())),
            false);
}

void SeriesComponent::searchRotationHistory(std::uint32_t viewId) {
  const ViewState* view = workspace()->findView(viewId);
  const DocumentSession* session = view != nullptr ? workspace()->findEntryById(view->documentId) : nullptr;
  if (session == nullptr) return;
  const std::optional<NamePattern> pattern = seriesPatternOf(view->documentId);
  const std::u16string path = session->path();
  // A log without a series pattern is searched with an empty pattern text.
  peers_->searches.searchLogHistory(path, pattern ? pattern->text() : u"");
}

// Stores the choice in the document, passes it to its series and to a background monitor of the
// same file, and then refreshes what shows it. The document comes first, so the later steps find
// the new choice there.
void SeriesComponent::applySeriesChoice(std::uint32_t documentId, const SeriesChoice& choice) {
  DocumentSession* session = workspace() ? workspace()->findEntryById(documentId) : nullptr;
  if (session == nullptr || !series_) return;
  session->setRotationInfo(choice);
  // Choosing On means the newest file, so the document's tabs lose their mark of staying on an
  // older one.
  if (choice.mode == SeriesMode::On)
    for (const std::uint32_t viewId : workspace()->viewsOfDocument(documentId))
      series_->olderFileViews.erase(viewId);
  const auto mapped = series_->seriesOfDocument.find(documentId);
  // A document without a series is offered for following now; one that has a series gets the
  // choice changed in place, so the series keeps its state.
  if (mapped == series_->seriesOfDocument.end()) {
    followDocumentSeries(documentId);
  } else if (series_->tracker) {
    series_->tracker->setSeriesChoice(mapped->second, trackerChoiceOf(choice));
  }
  // A file also monitored in the background keeps the same choice there.
  bool monitoredChanged = false;
  for (MonitoredSource& source : settings().monitoredSources) {
    // The configured path is made full before comparing, because it may be written differently
    // from the document's path.
    if (fullPathName(source.path) != session->path()) continue;
    if (source.series == choice.mode && source.seriesPattern == choice.chosenPattern &&
        source.seriesHistory == choice.historyDepth)
      continue;
    source.series = choice.mode;
    source.seriesPattern = choice.chosenPattern;
    source.seriesHistory = choice.historyDepth;
    monitoredChanged = true;
  }
  // Saved only when a monitored source really changed, so repeating the same choice writes
  // nothing.
  if (monitoredChanged) settingsSource_.scheduleSettingsSave();
  if (mapped != series_->seriesOfDocument.end()) queueOlderViews(mapped->second);
  requestRotationHistory(documentId);
  appLog(LogCategory::Monitoring,
         format(u"Dated rotation: {}{}", seriesModeName(choice.mode),
                choice.chosenPattern ? u", pattern " + *choice.chosenPattern : std::u16string()),
         session->path());
  strip_.requestStatusStripRefresh();
  peers_->inspector.refreshActiveViewState();
  host_.refreshWorkspaceView();
}

// The text starts with a line break because it is added to a tooltip. State 0 adds nothing, and as
// a missing tab or document also gives 0, the lookups below need no null tests.
std::u16string SeriesComponent::rotationTooltip(std::uint32_t viewId) const {
  const std::uint8_t state = rotationStateOf(viewId);
  if (state == 0) return {};
  if (state == 3) return u"\nPinned generation - this tab stays on this file; it never moves to a newer one";
  const ViewState* view = workspace()->findView(viewId);
  const DocumentSession* session = workspace()->findEntryById(view->documentId);
  const std::u16string current = currentGenerationPathOf(viewId);
  std::u16string text =
      u"\nFollowing file rotation\nCurrent generation: " + std::u16string(fileNameOfPath(current));
  if (state == 2)
    text += u"\nThis tab shows: " + std::u16string(fileNameOfPath(session->path())) +
            u" (Go to Current Generation)";
  // The newest listed file is left out when it is the current one, which the text already names.
  if (const RotationResult* history = rotationHistoryOf(view->documentId);
      history != nullptr && !history->previousPaths.empty() && history->previousPaths.front() != current) {
    text += u"\nPrevious generation: " + std::u16string(fileNameOfPath(history->previousPaths.front()));
  }
  return text;
}

}  // namespace qv::app
