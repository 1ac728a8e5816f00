// The main frame's side of the toolbar row: its creation under the menu bar, the state its buttons
// show, and the search its search box starts.

#include <QComboBox>

#include <algorithm>

#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/findbar/FindBarComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/jobsview/JobsComponent.h"
#include "app/searchframe/SearchesComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/topchrome/CTopChrome.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "eventlog/session/EventLogSession.h"
#include "search/service/SearchService.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr int kSearchBoxTimer = 10;
constexpr std::int64_t kSearchBoxDelayMs = 1;
constexpr std::uint16_t kFindInAllOpenFiles = 40028;
constexpr std::uint16_t kToggleToolbar = 40330;
constexpr std::u16string_view kAdvancedSearchKey = u"advanced";
// A longer selection is no search text anyone meant.
constexpr std::uint64_t kMaxFindAllSelectionBytes = 512;
constexpr std::u16string_view kNoFolderForSearch =
    u"Choose a folder in the Explorer first, or search all open files.";

// The folder a folder search of the title bar uses: the Explorer's, else the one it showed last (kept
// only while explorer.rememberFolder is on).
std::u16string folderSearchFolder(const CExplorerPanel* explorer, const Settings& settings) {
  if (explorer != nullptr && !explorer->currentFolder().empty()) return explorer->currentFolder();
  return settings.explorer.lastFolder;
}

}  // namespace

QWidget* CMainFrame::createTopChrome(QWidget* parent) {
  topChrome_ = new CTopChrome(parent, settings_.window.toolbar);
  topChrome_->commandAvailable = [this](int command) {
    return command > 0 && command <= 0xFFFF && commandAvailable(static_cast<std::uint32_t>(command));
  };
  topChrome_->onCommand = [this](int command) {
    if (command <= 0 || command > 0xFFFF) return;
    dispatchCommand(static_cast<std::uint16_t>(command));
    updateChromeState();
  };
  topChrome_->onSearch = [this](TitleSearchScope scope, const std::u16string& text) {
    searchFromTitleBar(scope, text);
  };
  topChrome_->currentFolder = [this] { return folderSearchFolder(explorer_->explorerPanel(), settings_); };
  topChrome_->onEscape = [this] {
    if (workspaceView_ != nullptr) workspaceView_->focusActiveView();
  };
  topChrome_->updateButtons();
  updateChromeState();
  // The search box comes once the window is up (timer 10), so that start-up does not wait for it.
  timers_.start(kSearchBoxTimer, kSearchBoxDelayMs);
  return topChrome_;
}

void CMainFrame::createTopChromeSearchBox() {
  timers_.kill(kSearchBoxTimer);
  if (topChrome_ != nullptr)
    topChrome_->createSearchBox(settings_.privacy.searchHistory ? settings_.search.globalHistory
                                                                : std::vector<std::u16string>());
}

bool CMainFrame::isChromeCommand(std::uint32_t id) {
  return id == kFindInAllOpenFiles || id == kToggleToolbar;
}

bool CMainFrame::dispatchChromeCommand(std::uint16_t id) {
  if (id == kToggleToolbar) {
    settings_.window.toolbar = !settings_.window.toolbar;
    if (topChrome_ != nullptr) topChrome_->setToolbarShown(settings_.window.toolbar);
    timers_.start(4, kSettingsSaveDelayMs);
    return true;
  }
  if (id != kFindInAllOpenFiles) return false;
  // The query: a one-line selection of the active tab, else the find bar's text while it is open.
  std::u16string text;
  if (const ViewState* view = activeView(); view != nullptr && activeDocument() != nullptr)
    text = findBar_->selectionPrefill(view->viewId, kMaxFindAllSelectionBytes);
  const std::optional<FindSettings> bar = findBar_->openQuery();
  if (text.empty() && bar) text = bar->text;
  // The toolbar's box takes it when it is shown.
  if (topChrome_ != nullptr && topChrome_->focusSearch(text)) return true;
  if (text.empty()) {
    bottomPanel_->showToolView(kAdvancedSearchKey, true);
    return true;
  }
  SearchRequest request;
  if (bar) {
    request.query.regex = bar->regex;
    request.query.matchCase = bar->matchCase;
    request.query.wrap = bar->wrap;
    request.query.fieldCondition = bar->structured;
  } else {
    request.query.regex = settings_.search.regex;
    request.query.matchCase = settings_.search.matchCase;
  }
  request.query.text = std::move(text);
  startSearchRequest(std::move(request));
  return true;
}

void CMainFrame::updateChromeState() {
  if (topChrome_ == nullptr) return;
  CTopChrome::State state;
  state.explorerShown = settings_.explorer.visible;
  state.inspectorShown = settings_.window.inspector;
  state.bottomPanelShown = bottomPanel_->toolPanel() != nullptr && bottomPanel_->toolPanel()->isVisible();
  if (const ViewState* active = activeView()) {
    state.documentActive = documentKind(active->viewId) != DocumentKind::Metrics;
    state.documentLive = state.documentActive && tabLive(active->viewId);
    // An event log follows only while its reader is LIVE: a saved log shows its history, and the
    // button must not say LIVE beside a HISTORY badge.
    if (const EventLogSession* events = workspace_->findEntry(active->documentId))
      state.documentLive = state.documentLive && events->state() == EventLogState::Live;
  }
  topChrome_->setState(state);
}

void CMainFrame::searchFromTitleBar(TitleSearchScope scope, const std::u16string& text) {
  if (!workspace_ || text.empty()) return;
  if (settings_.privacy.searchHistory) {
    auto& history = settings_.search.globalHistory;
    std::erase(history, text);
    history.insert(history.begin(), text);
    const std::size_t limit = std::max<std::uint64_t>(settings_.search.historyLimit, 1);
    if (history.size() > limit) history.resize(limit);
    if (topChrome_ != nullptr) topChrome_->setSearchHistory(history);
    timers_.start(4, kSettingsSaveDelayMs);
  }
  SearchRequest request;
  request.query.text = text;
  request.query.regex = settings_.search.regex;
  request.query.matchCase = settings_.search.matchCase;
  if (scope != TitleSearchScope::OpenFiles) {
    const std::u16string folder = folderSearchFolder(explorer_->explorerPanel(), settings_);
    if (folder.empty()) {
      setStatus(std::u16string(kNoFolderForSearch), true);
      return;
    }
    request.folder = folder;
    request.recursive = settings_.explorer.searchSubfolders;
    if (scope == TitleSearchScope::Folder) {
      request.scope = SearchRequest::Scope::folderFiles;
    } else {
      request.scope = SearchRequest::Scope::folderNames;
      request.query.regex = false;
      request.query.matchCase = false;
    }
  }
  startSearchRequest(std::move(request));
}

void CMainFrame::startSearchRequest(SearchRequest request) {
  if (!workspace_) return;
  const SearchService::Started started = workspace_->searchService().startRequest(std::move(request));
  if (started.session == 0) {
    setStatus(started.message, true);
    return;
  }
  setStatus(format(u"Search #{} started - results in Search Results.", started.session), false);
  searches_->showSearchSession(started.session);
  jobs_->refreshJobViews();
}

}  // namespace qv::app
