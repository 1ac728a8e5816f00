// The main frame's side of searching: the Advanced Search and Search Results tool views with the hooks
// they reach the frame through, their commands, the searches kept across restarts, and the handler of
// WM_APP + 4, on which the search service takes its jobs' progress and the views follow it.

#include <QFileDialog>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/KeptSearches.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "search/saved/SavedSearchStore.h"
#include "search/service/SearchService.h"
#include "sources/descriptor/EventLogSource.h"
#include "sources/file/PathHelpers.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The same three numbers are listed again in isSearchCommand and in dispatchSearchCommand. A
// command added to one of them must be added to the other, or it is either claimed and not run, or
// run and not claimed.
constexpr std::uint16_t kSearchResultsCommand = 40326;
constexpr std::uint16_t kAdvancedSearchCommand = 40646;
constexpr std::uint16_t kAdvancedSearchViewCommand = 40647;
constexpr std::u16string_view kAdvancedSearchKey = u"advanced";
constexpr std::u16string_view kSearchResultsKey = u"search";

}  // namespace

bool CMainFrame::isSearchCommand(std::uint32_t id) {
  return id == kSearchResultsCommand || id == kAdvancedSearchCommand || id == kAdvancedSearchViewCommand;
}

// Returns false for a number that is not handled here. The two Advanced Search commands differ in
// number but do the same.
bool CMainFrame::dispatchSearchCommand(std::uint16_t id) {
  switch (id) {
    case kAdvancedSearchCommand:
    case kAdvancedSearchViewCommand:
      showToolView(kAdvancedSearchKey, true);
      return true;
    case kSearchResultsCommand:
      showToolView(kSearchResultsKey, true);
      return true;
    default:
      return false;
  }
}

// Builds both views and gives the frame's services to them as hooks, so that neither view needs to
// know the frame. A raw pointer to each view is kept before its unique_ptr is moved into the tool
// panel. The hooks capture this frame, so they must not be called after it is gone.
void CMainFrame::addSearchViews() {
  auto advanced = std::make_unique<CAdvancedSearchView>();
  advancedSearchView_ = advanced.get();
  AdvancedSearchHooks& ask = advanced->hooks;
  // The workspace is looked up at each call and not captured, so the view gets null while there is
  // none.
  ask.workspace = [this] { return workspace_.get(); };
  // A document tab answers with its path, an event-log tab with its source's address, and any
  // other tab, or none, with an empty string.
  ask.currentSourcePath = [this] {
    if (const DocumentSession* document = activeDocument()) return document->path();
    // An event-log tab is named by its source's address, as the search finds its tab.
    const ViewState* view = activeView();
    const EventLogSession* events =
        view != nullptr && workspace_ ? workspace_->findEntry(view->documentId) : nullptr;
    return events != nullptr ? eventLogSourceUri(events->source()) : std::u16string();
  };
  ask.shownSession = [this] {
    return searchResultsView_ != nullptr ? searchResultsView_->shownSession() : 0;
  };
  ask.currentFolder = [this] {
    const DocumentSession* document = activeDocument();
    return document != nullptr ? parentPath(document->path()) : std::u16string();
  };
  ask.showSession = [this](std::uint64_t session) { showSearchSession(session); };
  ask.savedSearches = [this] { return savedSearches(); };
  ask.chooseFolder = [](QWidget* owner, const std::u16string& initial) -> std::optional<std::u16string> {
    return ui::chooseFolder(owner, u"Choose Folder", initial);
  };
  // Without an executor the work is dropped; it is not run on the calling thread instead, so the
  // caller cannot count on an answer.
  ask.runInBackground = [this](std::function<void()> work) {
    if (!normalExecutor_) return;
    normalExecutor_->post(
        [work = std::move(work)] {
          work();
          return false;
        },
        "folder scope estimate");
  };
  // A picker set in searchDialogs_ takes the place of the file dialog; the suggested name goes to
  // whichever of the two is used.
  ask.pickSavedSearchFile = [this](bool save, const std::u16string& suggested) {
    const SearchFileKind kind{u"Varnek saved search", u"*.vnksearch.json"};
    return searchDialogs_.pickFile ? searchDialogs_.pickFile(save, kind, suggested)
                                   : pickSearchFile(this, save, kind, suggested);
  };
  ask.openFolder = [this](const std::u16string& folder) { revealPath(folder); };
  // The hooks are all set by now, so the panel is not given a view that lacks one.
  toolPanel_->addView(std::move(advanced));

  auto results = std::make_unique<CSearchResultsView>();
  searchResultsView_ = results.get();
  SearchResultsHooks& show = results->hooks;
  show.workspace = [this] { return workspace_.get(); };
  show.openCommand = [this](const IpcCommand& command) { handleIpcCommand(command); };
  show.revealInExplorer = [this](const std::u16string& path) { revealPathInExplorer(path); };
  show.openContainingFolder = [this](const std::u16string& path) { revealPath(path); };
  // Called by the results view each time it refills its list of searches, since its badge shows
  // their number.
  show.sessionsChanged = [this] {
    if (toolPanel_ != nullptr) {
      toolPanel_->refreshActiveView();
      toolPanel_->update();
    }
  };
  show.navigateEvent = [this](const std::u16string& uri, std::uint64_t recordId) {
    eventTabs_->openEventSource(uri, recordId);
  };
  show.editSearch = [this](std::uint64_t session) {
    SearchService* searches = workspace_ != nullptr ? &workspace_->searchService() : nullptr;
    // The request is fetched before the panel changes views, so a session that has gone leaves the
    // user where they were.
    const std::optional<SessionSummary> summary =
        searches != nullptr ? searches->summaryText(session) : std::nullopt;
    if (!summary) return;
    showToolView(kAdvancedSearchKey, true);
    if (advancedSearchView_ != nullptr) advancedSearchView_->editSearch(summary->request);
  };
  show.searchWithin = [this](std::uint64_t session) {
    showToolView(kAdvancedSearchKey, true);
    if (advancedSearchView_ != nullptr) advancedSearchView_->searchWithin(session);
  };
  show.showAdvancedSearch = [this] { showToolView(kAdvancedSearchKey, true); };
  show.setStatus = [this](const std::u16string& text, bool error) { setStatus(text, error); };
  // A file inside an archive is opened by its display path through the same command as a plain
  // file, with the match's place and length in it.
  show.openMember = [this](const CompressedMemberRef& member, std::uint64_t offset, std::uint32_t length,
                           const std::u16string&) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(member.displayPath());
    open.offset = offset;
    open.length = length;
    handleIpcCommand(open);
  };
  show.copyFromFile = [this](std::uint32_t documentId, std::uint64_t generation, const std::u16string& path,
                             const FileIdentity& identity, std::uint64_t offset, std::uint64_t length,
                             bool wholeLine) {
    copyResultFromFile(documentId, generation, path, identity, offset, length, wholeLine);
  };
  show.exportTable = [this](TableExportRequest request) { tableExport().exportTable(std::move(request)); };
  // The two save hooks differ in the flag alone: false saves the search as it was asked, true the
  // effective one.
  show.saveSearch = [this](std::uint64_t session) { saveSearch(session, false); };
  show.saveEffectiveSearch = [this](std::uint64_t session) { saveSearch(session, true); };
  show.saveResults = [this](std::uint64_t session) { saveResults(session); };
  show.openSavedResults = [this] { openSavedResults(); };
  show.saveAsEvidence = [this](std::uint64_t session, const std::vector<std::uint64_t>& results) {
    evidence_->saveSearchResultsAsEvidence(session, results);
  };
  toolPanel_->addView(std::move(results));
}

// Made at the first export and kept for later ones. The encoding is read from the settings at each
// call of the lambda, so a changed setting counts without attaching again. The job list and the
// executor are handed over as plain pointers, and the executor is the one that exists at that
// first call.
ExportService& CMainFrame::tableExport() {
  if (!tableExport_) {
    tableExport_ = std::make_unique<ExportService>();
    tableExport_->attach(
        this, [this] { return static_cast<ExportEncoding>(settings_.exports.encoding); }, &jobList_,
        [this] { refreshJobViews(); },
        [this](const std::u16string& text, bool error) { setStatus(text, error); },
        backgroundExecutor_.get());
    tableExport_->lineEndings = [this] {
      return static_cast<ExportLineEndings>(settings_.exports.lineEndings);
    };
  }
  return *tableExport_;
}

// The order of the two steps is not critical: a results view whose controls do not exist yet just
// notes the session and shows it when they are created.
void CMainFrame::showSearchSession(std::uint64_t session) {
  showToolView(kSearchResultsKey, false);
  if (searchResultsView_ != nullptr) searchResultsView_->showSession(session);
}

// Runs with a workspace in place, as workspace_ is used without a test. The name lookup is set
// first, so that it is there for the searches brought back below.
void CMainFrame::restoreSearches() {
  SearchService& searches = workspace_->searchService();
  searches.savedSearchLookup = [this](std::u16string_view id) { return savedSearchName(id); };
  // A forensic session leaves the user's pinned searches where they are: it neither reads nor writes them.
  const bool keepsPinned = !start_->global.safeMode && !forensicSession().active;
  // When this is skipped, pinnedFolder keeps the value it had. OnJobsChanged later tests it for
  // being empty when it chooses which searches go into the settings.
  if (keepsPinned)
    searches.pinnedFolder =
        start_->paths.dataFolder + u"/" + std::u16string(SearchService::kPinnedFolderName);
  // The kept searches come back only while the user keeps a search history, and only in the window
  // that owns them: a linked window would show the main window's list a second time.
  if (settings_.privacy.searchHistory && role_ != WindowRole::Linked) {
    // A kept entry that can no longer be turned into a request is left out, and the others still
    // come back.
    std::vector<SearchRequest> requests;
    for (const KeptSearchRequest& kept : settings_.search.sessionList)
      if (std::optional<SearchRequest> request = requestOfKept(kept)) requests.push_back(std::move(*request));
    searches.restoreSessions(requests);
  }
  // Pinned searches come back from their own files, read in the background.
  if (keepsPinned) {
    // Nothing is logged for zero. One gives "1 pinned search", three give "3 pinned searches".
    if (const std::uint64_t restored = searches.restorePinned(); restored > 0)
      appLog(LogCategory::Application, qv::format(u"{} pinned search{} restored from the last run", restored,
                                                  restored > 1 ? u"es" : u""));
  }
  // Taken after both restores, so that the changes they made do not count as new ones and start a
  // save of the settings at the first job message.
  searchChangeSeen_ = searches.changeCounter;
}

// The store is read from disk at first use and not at start. The flag is set before reload, so a
// call that comes back in during the load, or after a failed one, does not load again. Null when
// the frame has no store.
SavedSearchStore* CMainFrame::savedSearches() {
  if (savedSearches_ && !savedSearchesLoaded_) {
    savedSearchesLoaded_ = true;
    savedSearches_->reload();
  }
  return savedSearches_.get();
}

// An unknown id and a missing store both give an empty name.
std::u16string CMainFrame::savedSearchName(std::u16string_view id) {
  SavedSearchStore* store = savedSearches();
  const SavedSearch* found = store != nullptr ? store->findById(id) : nullptr;
  return found != nullptr ? found->name : std::u16string();
}

// The jobs view follows every step of progress, the tool panel just a change in the number of
// active jobs: going from 2 active to 2 refreshes the jobs view alone, going from 2 to 1 refreshes
// the panel too.
void CMainFrame::refreshJobViews() {
  refreshJobsView();
  const std::uint64_t active = jobList_.activeCount();
  if (active == activeJobsSeen_) return;
  activeJobsSeen_ = active;
  if (toolPanel_ != nullptr) toolPanel_->refreshActiveView();
}

// The service takes in its jobs' progress first, then the notices of finished searches are
// handled, and the views are refreshed last, so they show the state after both. Messages that
// arrive with no workspace or during exit are ignored.
void CMainFrame::OnJobsChanged() {
  if (!workspace_ || exiting_) return;
  SearchService& searches = workspace_->searchService();
  if (searches.pump()) refreshJobViews();
  for (const SearchService::FinishedNotice& notice : searches.takeEvents()) {
    // A cancelled search is reported as plain text, not as an error; the error form is for one
    // that neither succeeded nor was cancelled.
    setStatus(notice.text, !notice.succeeded && !notice.cancelled);
    if (notice.showResults && notice.succeeded && notice.session != 0) {
      showToolView(kSearchResultsKey, false);
      if (searchResultsView_ != nullptr) searchResultsView_->showSession(notice.session);
    }
  }
  if (searchResultsView_ != nullptr) searchResultsView_->refresh();
  if (advancedSearchView_ != nullptr) advancedSearchView_->progressText();
  if (toolPanel_ != nullptr) toolPanel_->refreshActiveView();
  refreshJobsView();
  // Two tests keep the settings from being written needlessly. The counter spares building the
  // list when nothing changed in the service, and the comparison with the stored list drops
  // changes that leave the kept requests the same.
  if (searches.changeCounter != searchChangeSeen_) {
    searchChangeSeen_ = searches.changeCounter;
    std::vector<KeptSearchRequest> kept;
    for (const SearchRequest& request :
         keptSessionRequests(searches.listSessions(), !searches.pinnedFolder.empty()))
      kept.push_back(keptFormOf(request));
    if (kept != settings_.search.sessionList) {
      settings_.search.sessionList = std::move(kept);
      // The save is put off by kSettingsSaveDelayMs, so the handler itself does not wait for a
      // write.
      timers_.start(4, kSettingsSaveDelayMs);
    }
  }
}

}  // namespace qv::app
