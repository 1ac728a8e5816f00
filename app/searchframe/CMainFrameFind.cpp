// The find commands of the window: Find (Ctrl+F) opens the find bar under the tabs of the active pane,
// Find Next and Find Previous (F3, Shift+F3) search again, and a search text given with an open runs
// once the file is placed. The search itself runs in the workspace; this side starts it and shows it.

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/findbar/CSearchBar.h"
#include "app/findbar/SearchTerms.h"
#include "app/frame/CMainFrame.h"
#include "app/views/copy/RangeText.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/theme/Theme.h"
#include "workspace/jobs/LineViewFinder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kNoTab = u"Open a file to search";
constexpr std::u16string_view kInvalidSearch = u"Invalid search";
constexpr std::u16string_view kSearching = u"Searching...";
constexpr std::uint64_t kMaxPrefillBytes = 256;

// The finder holds no state, so one serves every window of the process and outlives each workspace.
LineViewFinder& sharedViewFinder() {
  static LineViewFinder finder;
  return finder;
}

}  // namespace

bool CMainFrame::dispatchFindCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kFind:
      showFindBar();
      return true;
    case cmd::kFindNext:
      findAgain(SearchDirection::next);
      return true;
    case cmd::kFindPrevious:
      findAgain(SearchDirection::previous);
      return true;
    default:
      return false;
  }
}

bool CMainFrame::findWorksIn(const ViewState* view) const {
  if (view == nullptr || !workspace_) return false;
  return workspace_->findEntryById(view->documentId) != nullptr ||
         workspace_->findEntry(view->documentId) != nullptr;
}

void CMainFrame::ensureFindBar() {
  if (searchBar_) return;
  // Without a parent until a pane hosts it; the frame owns it either way.
  searchBar_ = std::make_unique<CSearchBar>();
  searchBar_->setFont(frameFont_);
  searchBar_->onFind = [this](const FindSettings& query, SearchDirection direction) {
    runFind(query, direction);
  };
  searchBar_->onClose = [this] {
    placeFindBar();
    if (workspaceView_ != nullptr) workspaceView_->focusActiveView();
  };
  placeFindBar();
}

void CMainFrame::placeFindBar() {
  if (!searchBar_ || workspaceView_ == nullptr || !workspace_) return;
  const std::uint32_t active = workspace_->activePaneId();
  CTabGroupView* host = workspaceView_->groupOf(active);
  // A pane deletes what it holds unless it hosts it: the bar moves only to a pane that takes it.
  if (host == nullptr) return;
  for (const std::uint32_t paneId : workspace_->layout().paneIds()) {
    if (paneId == active) continue;
    if (CTabGroupView* group = workspaceView_->groupOf(paneId)) group->attachFindBar(nullptr);
  }
  host->attachFindBar(&searchBar_->hosting());
}

void CMainFrame::showFindBar() {
  const ViewState* view = activeView();
  if (view != nullptr && !findWorksIn(view)) return;
  FindSettings query;
  query.regex = settings_.search.regex;
  query.matchCase = settings_.search.matchCase;
  query.wrap = settings_.search.wrap;
  std::u16string prefill;
  if (view != nullptr) {
    query = view->findQuery;
    prefill = selectionPrefill(view->viewId, kMaxPrefillBytes);
  }
  // Find again while the bar is open for the tab keeps what was typed and selects it.
  const std::uint32_t viewId = view != nullptr ? view->viewId : 0;
  if (searchBar_ && searchBar_->isOpen() && findBarView_ == viewId && prefill.empty())
    query = searchBar_->currentQuery();
  ensureFindBar();
  searchBar_->open(prefill, query, settings_.search.history);
  findBarView_ = viewId;
  placeFindBar();
  // The status is the tab's own, not that of the tab the bar was last open on.
  if (viewId != 0) {
    findStatusText(viewId);
  } else {
    searchBar_->setStatusText({}, false, {});
  }
}

std::u16string CMainFrame::selectionPrefill(std::uint32_t viewId, std::uint64_t maxBytes) {
  const auto tail = tailStates_.find(viewId);
  const ViewState* view = workspace_->findView(viewId);
  DocumentSession* session = view != nullptr ? workspace_->findEntryById(view->documentId) : nullptr;
  if (session == nullptr || tail == tailStates_.end()) return {};
  const auto [low, high] = std::minmax(tail->second.caret, tail->second.anchor);
  if (high == low || high - low > maxBytes) return {};
  ByteSpan span{low, high};
  const Result<std::u16string> text = rangeText(session->scanner(), span, maxBytes, false, false, false);
  if (!text || text->empty() || text->find_first_of(u"\r\n") != std::u16string::npos) return {};
  return *text;
}

void CMainFrame::findAgain(SearchDirection direction) {
  const ViewState* view = activeView();
  if (!findWorksIn(view)) return;
  const FindSettings query =
      searchBar_ && searchBar_->isOpen() ? searchBar_->currentQuery() : view->findQuery;
  if (query.text.empty()) return showFindBar();
  runFind(query, direction);
}

void CMainFrame::runFind(const FindSettings& query, SearchDirection direction) {
  const ViewState* view = activeView();
  if (!findWorksIn(view)) {
    if (searchBar_) searchBar_->setStatusText(std::u16string(kNoTab), true, {});
    return;
  }
  runFindIn(view->viewId, query, direction);
}

void CMainFrame::runFindIn(std::uint32_t viewId, const FindSettings& query, SearchDirection direction) {
  ViewState* view = workspace_->findView(viewId);
  if (view == nullptr) return;
  if (settings_.privacy.searchHistory &&
      rememberSearchTerm(settings_.search.history, query.text, settings_.search.historyLimit)) {
    if (searchBar_) searchBar_->setHistory(settings_.search.history);
    timers_.start(4, kSettingsSaveDelayMs);
  }
  // The toggles of the latest find are the defaults of the next new view; saved with the settings.
  settings_.search.matchCase = query.matchCase;
  settings_.search.regex = query.regex;
  settings_.search.wrap = query.wrap;
  workspace_->setSettings(settings_);

  if (workspace_->findEntry(view->documentId) != nullptr) {
    eventTabs_->runEventFind(viewId, query, direction);
    return findStatusText(viewId);
  }
  workspace_->setViewFinder(&sharedViewFinder());
  const std::uint64_t start = findStartOf(viewId);
  // The workspace goes on from a match only while the view's selection is still that match.
  storeTailState(viewId);
  workspace_->startSearch(viewId, query, direction, start);
  if (!searchBar_) return;
  if (view->findState == FindState::Failed) {
    searchBar_->setStatusText(view->findStatus.empty() ? std::u16string(kInvalidSearch) : view->findStatus,
                              true, {});
  } else {
    searchBar_->setStatusText(std::u16string(kSearching), false, {});
  }
}

void CMainFrame::syncFindBar() {
  placeFindBar();
  if (!searchBar_ || !searchBar_->isOpen()) return;
  const ViewState* view = activeView();
  if (view == nullptr) {
    findBarView_ = 0;
    return searchBar_->setStatusText({}, false, {});
  }
  if (view->viewId == findBarView_) return;
  findBarView_ = view->viewId;
  // A tab that never searched leaves what was typed in the bar.
  if (!view->findQuery.text.empty()) searchBar_->showQuery(view->findQuery);
  findStatusText(view->viewId);
}

void CMainFrame::applyOpenSearch(std::uint32_t viewId, const IpcCommand& command, bool positioned) {
  if (!command.searchText || command.searchText->empty() || !workspace_) return;
  const ViewState* view = workspace_->findView(viewId);
  if (view == nullptr || workspace_->findEntryById(view->documentId) == nullptr) return;
  FindSettings query = view->findQuery;
  query.text = command.searchText->substr(0, CSearchBar::kMaxQueryChars);
  query.matchCase = (command.flags & IpcFlag::CaseSensitive) != 0;
  query.regex = (command.flags & IpcFlag::Regex) != 0;
  query.structured = false;
  query.wrap = true;
  // Without a place to start from, the find starts at the top of the file.
  if (!positioned) showDataStart(viewId);
  // A plain text in the tab the user sees is the window's find of a text.
  const ViewState* active = activeView();
  if (!query.matchCase && !query.regex && active != nullptr && active->viewId == viewId)
    return findText(query.text);
  ensureFindBar();
  searchBar_->open(query.text, query, settings_.search.history);
  findBarView_ = viewId;
  placeFindBar();
  runFindIn(viewId, query, SearchDirection::next);
}

void CMainFrame::findText(const std::u16string& text) {
  const ViewState* view = activeView();
  if (!findWorksIn(view) || text.empty()) return;
  FindSettings query;
  query.text = text.substr(0, CSearchBar::kMaxQueryChars);
  query.wrap = true;
  ensureFindBar();
  searchBar_->open(query.text, query, settings_.search.history);
  findBarView_ = view->viewId;
  placeFindBar();
  runFind(query, SearchDirection::next);
}

}  // namespace qv::app
