#pragma once
// Searching in a window: the Advanced Search and Search Results tool views with the hooks they reach the
// window through, their commands, the searches kept across restarts, the saved searches and saved
// results, and the handler of WM_APP + 4, on which the search service takes its jobs' progress and the
// views follow it. The window makes it and routes the commands and the jobs message to it.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/commands/CommandIds.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/metrics/IMetricSearches.h"
#include "app/searches/ISavedSearches.h"
#include "app/searches/ISearchPanelViews.h"
#include "app/searches/ISearchSessions.h"
#include "app/series/ISeriesSearches.h"

namespace qv {
class SavedSearchStore;
struct SearchRequest;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CAdvancedSearchView;
class CSearchResultsView;
class CommandTable;
class IActiveViewSource;
class IEventSourceOpening;
class IExplorerReveal;
class IResultCopies;
class IProblemsList;
class ISearchJobViews;
class ISearchesHost;
class ISettingsSource;
class ISearchEvidence;
class IStatusSink;
class ITaskExecutors;
class IToolViews;

class SearchesComponent : public IFrameComponent,
                          public ISearchSessions,
                          public ISavedSearches,
                          public ISeriesSearches,
                          public IMetricSearches,
                          public ISearchPanelViews {
 public:
  SearchesComponent(const FrameServices& services, ISearchesHost& host, IToolViews& toolViews,
                    IProblemsList& reveal);
  SearchesComponent(const SearchesComponent&) = delete;
  SearchesComponent& operator=(const SearchesComponent&) = delete;

  // The peers the window makes after it: the Jobs view the searches show in, the event tabs and the
  // Explorer a result leads to, and the copy of a result's text.
  struct Peers {
    ISearchJobViews& jobViews;
    IEventSourceOpening& eventSources;
    IExplorerReveal& explorer;
    IResultCopies& copies;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  // The evidence a search's results are saved in, made with the window's panes.
  struct PanePeers {
    ISearchEvidence& evidence;
  };
  void takePanePeers(const PeerDirectory& peers) override;
  void releasePeers() override {
    peers_.release();
    panePeers_.release();
  }

  // Advanced Search (cmd::kAdvancedSearch, cmd::kAdvancedSearchView) and Search Results
  // (cmd::kSearchResultsView).
  void registerCommands(CommandTable& table) override;
  // Advanced Search (cmd::kAdvancedSearch, cmd::kAdvancedSearchView) and Search Results
  // (cmd::kSearchResultsView); false for any other id.
  bool dispatchSearchCommand(std::uint16_t id);

  // The search tool views of the panel, and the searches of the last run.
  void addSearchViews() override;
  void restoreSearches();
  void servicesStarted() override { restoreSearches(); }
  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // WM_APP + 4: the search service takes its jobs' progress; the status line, the search views and the
  // panel header follow, and the kept searches go to the settings.
  void OnJobsChanged();
  // Shows the Search Results view with that session.
  void showSearchSession(std::uint64_t session) override;
  void searchFolder(const std::u16string& folder, bool contents, const std::u16string& text,
                    bool subfolders) override;
  void searchArchive(const std::u16string& archive, const std::u16string& masks,
                     const std::u16string& entry) override;
  void searchLogHistory(const std::u16string& path, const std::u16string& patternText) override;
  // The saved searches of the data folder, read on the first call; null in safe mode.
  SavedSearchStore* savedSearches() override;
  void savedSearchesChanged() override;
  void openSavedSearch(const std::u16string& id) override;
  // Null until the panel is made.
  CAdvancedSearchView* advancedSearchView() const { return advancedSearchView_; }
  // Advanced Search shown (with the focus) with the request filled in and a note of where it came from.
  void showSearchRequest(const SearchRequest& request, const std::u16string& note) override;
  CSearchResultsView* searchResultsView() const { return searchResultsView_; }
  // (SearchesFiles.cpp) Saved results and saved searches of Search Results.
  void openSavedResults();
  void saveResults(std::uint64_t session);
  void saveSearch(std::uint64_t session, bool effective);

 private:
  ISearchesHost& host_;
  LaterPeers<Peers> peers_;
  LaterPeers<PanePeers> panePeers_;
  IToolViews& toolViews_;
  IProblemsList& reveal_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  // The tool views (owned by the panel), the search list's change counter of the last copy to the
  // settings.
  CAdvancedSearchView* advancedSearchView_ = nullptr;
  CSearchResultsView* searchResultsView_ = nullptr;
  std::uint64_t searchChangeSeen_ = 0;
  bool savedSearchesLoaded_ = false;
};

}  // namespace qv::app
