// The main frame's side of searching: the Advanced Search and Search Results tool views with the hooks
// they reach the frame through, their commands, the searches kept across restarts, and the handler of
// WM_APP + 4, on which the search service takes its jobs' progress and the views follow it.

#include <QFileDialog>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/commands/CommandIds.h"
#include "app/copy/IResultCopies.h"
#include "app/eventtab/IEventSourceOpening.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/problems/IProblemsList.h"
#include "app/searches/ISearchEvidence.h"
#include "app/searches/ISearchJobViews.h"
#include "app/searches/ISearchesHost.h"
#include "app/searches/SearchDialogs.h"
#include "app/searches/SearchesComponent.h"

#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IToolViews.h"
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

constexpr std::u16string_view kAdvancedSearchKey = u"advanced";
constexpr std::u16string_view kSearchResultsKey = u"search";

}  // namespace

// Keeps references, so the services, host and tool views must outlive the component. The views are
// made later in addSearchViews, and the peers arrive through takePeers and takePanePeers.
SearchesComponent::SearchesComponent(const FrameServices& services, ISearchesHost& host,
                                     IToolViews& toolViews, IProblemsList& reveal)
    : host_(host),
      toolViews_(toolViews),
      reveal_(reveal),
      status_(services.status),
      active_(services.activeView),
      settings_(services.settings),
      executors_(services.executors) {}

void SearchesComponent::registerCommands(CommandTable& table) {
  // The handler captures this, so the table must not call it after the component is gone. The
  // table's handlers have no use for the result of dispatchSearchCommand, so it is dropped here.
  const auto run = [this](std::uint16_t id) { dispatchSearchCommand(id); };
  const auto shown = [](std::uint16_t) { return CommandItemState{}; };
  table.add(cmd::kSearchResultsView, run, shown);
  table.add(cmd::kAdvancedSearch, cmd::kAdvancedSearchView, run, shown);
}

// Returns false for an id that is not a search command, so a caller can pass it on. The two
// Advanced Search ids lead to the same view.
bool SearchesComponent::dispatchSearchCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kAdvancedSearch:
    case cmd::kAdvancedSearchView:
      toolViews_.showToolView(kAdvancedSearchKey, true);
      return true;
    case cmd::kSearchResultsView:
      toolViews_.showToolView(kSearchResultsKey, true);
      return true;
    default:
      return false;
  }
}

// Makes both views, connects them to the frame through their hooks and hands them to the tool
// panel. Without a panel nothing is made and the view pointers stay unset, which is why the other
// methods test them before use. The hooks capture this and ask for the workspace, panel and peers
// when they are called, so they follow later changes of these.
void SearchesComponent::addSearchViews() {
  CToolPanel* toolPanel = toolViews_.toolPanel();
  if (toolPanel == nullptr) return;
  auto advanced = std::make_unique<CAdvancedSearchView>();
  // The plain pointer is taken before the view is moved into the panel, which owns it from then
  // on. The same holds for the results view below.
  advancedSearchView_ = advanced.get();
  AdvancedSearchHooks& ask = advanced->hooks;
  ask.workspace = [this] { return host_.workspace(); };
  ask.currentSourcePath = [this] {
    // An open document answers first. Otherwise the active view's document id is looked up among
    // the event logs, and when that finds nothing either, the path is empty.
    if (const DocumentSession* document = active_.activeDocument()) return document->path();
    // An event-log tab is named by its source's address, as the search finds its tab.
    const ViewState* view = active_.activeView();
    const Workspace* workspace = host_.workspace();
    const EventLogSession* events =
        view != nullptr && workspace != nullptr ? workspace->findEntry(view->documentId) : nullptr;
    return events != nullptr ? eventLogSourceUri(events->source()) : std::u16string();
  };
  // Search Results is made further down, after this hook is set, so the pointer is tested at the
  // time of the call. 0 means that no session is shown.
  ask.shownSession = [this] {
    return searchResultsView_ != nullptr ? searchResultsView_->shownSession() : 0;
  };
  ask.currentFolder = [this] {
    // An event-log tab has no document, so it gives an empty folder, as does a window with no tab
    // open.
    const DocumentSession* document = active_.activeDocument();
    return document != nullptr ? parentPath(document->filePathOnDisk()) : std::u16string();
  };
  ask.showSession = [this](std::uint64_t session) { showSearchSession(session); };
  ask.savedSearches = [this] { return savedSearches(); };
  ask.chooseFolder = [](QWidget* owner, const std::u16string& initial) -> std::optional<std::u16string> {
    return ui::chooseFolder(owner, u"Choose Folder", initial);
  };
  ask.runInBackground = [this](std::function<void()> work) {
    TaskExecutor* executor = executors_.normalExecutor();
    // With no executor the work is dropped, not run on the calling thread, so the asker gets no
    // estimate in that case.
    if (executor == nullptr) return;
    executor->post(
        [work = std::move(work)] {
          work();
          return false;
        },
        "folder scope estimate");
  };
  ask.pickSavedSearchFile = [this](bool save, const std::u16string& suggested) {
    const SearchFileKind kind{u"Varnek saved search", u"*.vnksearch.json"};
    return showFileDialog(host_.dialogOwner(), save, kind, suggested);
  };
  ask.openFolder = [this](const std::u16string& folder) { reveal_.revealPath(folder); };
  ask.makeRoom = [this](int pixels) { toolViews_.makeRoomFor(pixels); };
  toolPanel->addView(std::move(advanced));

  auto results = std::make_unique<CSearchResultsView>();
  searchResultsView_ = results.get();
  SearchResultsHooks& show = results->hooks;
  show.workspace = [this] { return host_.workspace(); };
  show.openCommand = [this](const IpcCommand& command) { host_.openRequest(command); };
  // peers_ is filled by takePeers, which must have run before the user can reach this hook or the
  // others that go through it. The hooks themselves can be set earlier, since they look at it only
  // when called.
  show.revealInExplorer = [this](const std::u16string& path) { peers_->explorer.revealPathInExplorer(path); };
  show.openContainingFolder = [this](const std::u16string& path) { reveal_.revealPath(path); };
  show.sessionsChanged = [this] {
    if (CToolPanel* panel = toolViews_.toolPanel()) {
      panel->refreshActiveView();
      panel->update();
    }
  };
  show.navigateEvent = [this](const std::u16string& uri, std::uint64_t recordId) {
    peers_->eventSources.openEventSource(uri, recordId);
  };
  show.editSearch = [this](std::uint64_t session) {
    Workspace* workspace = host_.workspace();
    SearchService* searches = workspace != nullptr ? &workspace->searchService() : nullptr;
    // The summary is fetched before the view is switched, so a session that is no longer known
    // leaves the user where they are.
    const std::optional<SessionSummary> summary =
        searches != nullptr ? searches->summaryText(session) : std::nullopt;
    if (!summary) return;
    toolViews_.showToolView(kAdvancedSearchKey, true);
    if (advancedSearchView_ != nullptr) advancedSearchView_->editSearch(summary->request);
  };
  show.searchWithin = [this](std::uint64_t session) {
    toolViews_.showToolView(kAdvancedSearchKey, true);
    if (advancedSearchView_ != nullptr) advancedSearchView_->searchWithin(session);
  };
  show.showAdvancedSearch = [this] { toolViews_.showToolView(kAdvancedSearchKey, true); };
  show.setStatus = [this](const std::u16string& text, bool error) { status_.setStatus(text, error); };
  show.openMember = [this](const CompressedMemberRef& member, std::uint64_t offset, std::uint32_t length,
                           const std::u16string&) {
    // A hit inside an archive or compressed file is opened by the same road as an ordinary file:
    // the member's display path stands for the file, with offset and length marking the hit. The
    // hook's last argument is not used.
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(member.displayPath());
    open.offset = offset;
    open.length = length;
    host_.openRequest(open);
  };
  show.copyFromFile = [this](std::uint32_t documentId, std::uint64_t generation, const std::u16string& path,
                             const FileIdentity& identity, std::uint64_t offset, std::uint64_t length,
                             bool wholeLine) {
    peers_->copies.copyResultText(documentId, generation, path, identity, offset, length, wholeLine);
  };
  show.copyFromMember = [this](const CompressedMemberRef& member, std::uint64_t offset, std::uint64_t length,
                               bool wholeLine) {
    host_.copyResultFromMember(member, offset, length, wholeLine);
  };
  show.exportTable = [this](TableExportRequest request) { host_.exportTable(std::move(request)); };
  // This hook and the next lead to the same saveSearch and differ in its flag alone.
  show.saveSearch = [this](std::uint64_t session) { saveSearch(session, false); };
  show.saveEffectiveSearch = [this](std::uint64_t session) { saveSearch(session, true); };
  show.saveResults = [this](std::uint64_t session) { saveResults(session); };
  show.openSavedResults = [this] { openSavedResults(); };
  show.saveAsEvidence = [this](std::uint64_t session, const std::vector<std::uint64_t>& results) {
    // The evidence comes from panePeers_, which takePanePeers fills separately from the other
    // peers.
    panePeers_->evidence.saveSearchResultsAsEvidence(session, results);
  };
  toolPanel->addView(std::move(results));
}

// Passes false where searchFolder, which is to take the keyboard focus, passes true. The view is
// brought up first and then given the session.
void SearchesComponent::showSearchSession(std::uint64_t session) {
  toolViews_.showToolView(kSearchResultsKey, false);
  if (searchResultsView_ != nullptr) searchResultsView_->showSession(session);
}

void SearchesComponent::searchFolder(const std::u16string& folder, bool contents, const std::u16string& text,
                                     bool subfolders) {
  toolViews_.showToolView(kAdvancedSearchKey, true);
  if (advancedSearchView_ != nullptr) advancedSearchView_->searchFolder(folder, contents, text, subfolders);
}

void SearchesComponent::searchArchive(const std::u16string& archive, const std::u16string& masks,
                                      const std::u16string& entry) {
  toolViews_.showToolView(kAdvancedSearchKey, true);
  if (advancedSearchView_ != nullptr) advancedSearchView_->searchArchive(archive, masks, entry);
}

void SearchesComponent::searchLogHistory(const std::u16string& path, const std::u16string& patternText) {
  toolViews_.showToolView(kAdvancedSearchKey, false);
  if (advancedSearchView_ != nullptr) advancedSearchView_->searchLogHistory(path, patternText);
}

// Brings back the searches of the last run. The kept requests come from the settings and the
// pinned ones from their folder, each under its own condition, so one can return without the
// other. Nothing happens before the workspace exists.
void SearchesComponent::restoreSearches() {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  SearchService& searches = workspace->searchService();
  // A forensic session leaves the user's pinned searches where they are: it neither reads nor writes them.
  const bool keepsPinned = host_.keepsPinnedSearches();
  // The folder must be set before restorePinned is called below. OnJobsChanged later looks at
  // whether it is set when it chooses the requests to keep.
  if (keepsPinned)
    searches.setPinnedFolder(host_.dataFolder() + u"/" + std::u16string(SearchService::kPinnedFolderName));
  // The kept searches come back only while the user keeps a search history, and only in the window
  // that owns them: a linked window would show the main window's list a second time.
  const Settings& settings = settings_.settings();
  if (settings.privacy.searchHistory && host_.role() != WindowRole::Linked) {
    std::vector<SearchRequest> requests;
    // A kept entry that can't be turned back into a request is skipped, and the others are still
    // restored.
    for (const KeptSearchRequest& kept : settings.search.sessionList)
      if (std::optional<SearchRequest> request = requestOfKept(kept)) requests.push_back(std::move(*request));
    searches.restoreSessions(requests);
  }
  // Pinned searches come back from their own files, read in the background.
  if (keepsPinned) {
    if (const std::uint64_t restored = searches.restorePinned(); restored > 0)
      appLog(LogCategory::Application, qv::format(u"{} pinned search{} restored from the last run", restored,
                                                  restored > 1 ? u"es" : u""));
  }
  // Read last, so that restoring does not itself count as a change. Otherwise the next job message
  // would compare and perhaps rewrite the list that was just read.
  searchChangeSeen_ = searches.changeCounter();
}

// Loads the store on the first call that finds one. The flag is set before reload, so the store is
// read once and later calls return it directly. A null store leaves the flag alone, and a later
// call can still load it.
SavedSearchStore* SearchesComponent::savedSearches() {
  SavedSearchStore* store = host_.savedSearchStore();
  if (store != nullptr && !savedSearchesLoaded_) {
    savedSearchesLoaded_ = true;
    store->reload();
  }
  return store;
}

void SearchesComponent::savedSearchesChanged() {
  if (advancedSearchView_ != nullptr) advancedSearchView_->savedSearchesChanged();
}

void SearchesComponent::openSavedSearch(const std::u16string& id) {
  if (advancedSearchView_ != nullptr) advancedSearchView_->openSavedSearch(id);
}

// Goes through the virtual savedSearches, so asking for a name can be what loads the store. The
// name is returned as a copy and does not depend on the store's entry staying in place.
std::u16string ISavedSearches::savedSearchName(std::u16string_view id) {
  SavedSearchStore* store = savedSearches();
  const SavedSearch* found = store != nullptr ? store->findById(id) : nullptr;
  return found != nullptr ? found->name : std::u16string();
}

void SearchesComponent::showSearchRequest(const SearchRequest& request, const std::u16string& note) {
  toolViews_.showToolView(kAdvancedSearchKey, true);
  if (advancedSearchView_ != nullptr) advancedSearchView_->showRequest(request, note);
}

// Runs when the jobs report a change, and its order matters: pump takes in the progress, the
// finished notices are handled, the views are refreshed from the new state, and last the list of
// kept searches is compared with the settings. It does nothing while the window is exiting or has
// no workspace.
void SearchesComponent::OnJobsChanged() {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || host_.exiting()) return;
  SearchService& searches = workspace->searchService();
  // refreshJobViews, which also covers the panel header, is left to the case where pump returns
  // true; the lighter refreshJobsView below runs on each message.
  if (searches.pump()) peers_->jobViews.refreshJobViews();
  for (const SearchService::FinishedNotice& notice : searches.takeEvents()) {
    // Shown as an error only when the search failed by itself. One the user cancelled did not
    // succeed either, but its text appears as an ordinary status.
    status_.setStatus(notice.text, !notice.succeeded && !notice.cancelled);
    // A notice without a session has nothing to show. When several such searches finish in one
    // message, the last one in the list stays on view.
    if (notice.showResults && notice.succeeded && notice.session != 0) {
      toolViews_.showToolView(kSearchResultsKey, false);
      if (searchResultsView_ != nullptr) searchResultsView_->showSession(notice.session);
    }
  }
  if (searchResultsView_ != nullptr) searchResultsView_->refresh();
  if (advancedSearchView_ != nullptr) advancedSearchView_->progressText();
  if (CToolPanel* panel = toolViews_.toolPanel()) panel->refreshActiveView();
  peers_->jobViews.refreshJobsView();
  // Progress messages can come often, so the kept list is built only when the counter has moved
  // since the last look. The new value is remembered even when the list turns out equal.
  if (searches.changeCounter() != searchChangeSeen_) {
    searchChangeSeen_ = searches.changeCounter();
    std::vector<KeptSearchRequest> kept;
    for (const SearchRequest& request :
         keptSessionRequests(searches.listSessions(), !searches.pinnedFolder().empty()))
      kept.push_back(keptFormOf(request));
    Settings& settings = settings_.settings();
    // Not every change of the sessions alters what is kept. Comparing first avoids saving the
    // settings for nothing.
    if (kept != settings.search.sessionList) {
      settings.search.sessionList = std::move(kept);
      settings_.scheduleSettingsSave();
    }
  }
}

void SearchesComponent::subscribe(FrameEvents& events) {
  // The number sent with the message is ignored, because OnJobsChanged asks the search service for
  // what is new.
  events.messages.subscribe(FrameMessage::JobsChanged, [this](std::uint64_t) { OnJobsChanged(); });
}

// Collects the parts of the window that the hooks and OnJobsChanged call, found by their interface
// type. It must run before the first job message arrives, as OnJobsChanged uses the Jobs view
// without a test.
void SearchesComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.jobViews = peers.take<ISearchJobViews>(),
               .eventSources = peers.take<IEventSourceOpening>(),
               .explorer = peers.take<IExplorerReveal>(),
               .copies = peers.take<IResultCopies>()});
}

// Kept apart from takePeers, so the evidence can be handed over at another time than the other
// peers. The hook that saves results as evidence depends on it.
void SearchesComponent::takePanePeers(const PeerDirectory& peers) {
  panePeers_.take({.evidence = peers.take<ISearchEvidence>()});
}

// The same object is offered under each interface it implements, so a peer sees the part it asks
// for and not this class. The directory receives references to this component, which must live as
// long as they are used.
void SearchesComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IMetricSearches>(*this);
  peers.offer<ISavedSearches>(*this);
  peers.offer<ISearchSessions>(*this);
  peers.offer<ISeriesSearches>(*this);
  peers.offer<ISearchPanelViews>(*this);
}

}  // namespace qv::app
