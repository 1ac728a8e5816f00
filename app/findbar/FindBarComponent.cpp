// The find commands of the window: Find (Ctrl+F) opens the find bar under the tabs of the active pane,
// Find Next and Find Previous (F3, Shift+F3) search again, and a search text given with an open runs
// once the file is placed. The search itself runs in the workspace; this side starts it and shows it.

#include "app/findbar/FindBarComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/eventtab/IEventTabs.h"
#include "app/findbar/CSearchBar.h"
#include "app/findbar/IFindBarHost.h"
#include "app/findbar/SearchTerms.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/events/FrameFonts.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/views/copy/RangeText.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "ui/tabgroup/CTabGroupView.h"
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

FindBarComponent::FindBarComponent(const FrameServices& services, IFindBarHost& host, IEventTabs& eventTabs)
    : host_(host),
      eventTabs_(eventTabs),
      strip_(services.strip),
      active_(services.activeView),
      settings_(services.settings) {}

FindBarComponent::~FindBarComponent() = default;

void FindBarComponent::registerCommands(CommandTable& table) {
  // The handlers say nothing where a find cannot run, so the keys always reach them; the menu grays the
  // items outside a text or event-log tab.
  table.add(
      cmd::kFind, cmd::kFindPrevious, [this](std::uint16_t id) { dispatchFindCommand(id); },
      [this](std::uint16_t) {
        return CommandItemState{findWorksIn(active_.activeView()), false};
      },
      [](std::uint16_t) { return true; });
}

bool FindBarComponent::dispatchFindCommand(std::uint16_t id) {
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

std::optional<FindSettings> FindBarComponent::openQueryOf(std::uint32_t viewId) const {
  if (!searchBar_ || !searchBar_->isOpen() || findBarView_ != viewId) return std::nullopt;
  return searchBar_->currentQuery();
}

std::optional<FindSettings> FindBarComponent::openQuery() const {
  if (!searchBar_ || !searchBar_->isOpen()) return std::nullopt;
  return searchBar_->currentQuery();
}

void FindBarComponent::setFont(const QFont& font) {
  if (searchBar_) searchBar_->setFont(font);
}

void FindBarComponent::setHistory(const std::vector<std::u16string>& history) {
  if (searchBar_) searchBar_->setHistory(history);
}

bool FindBarComponent::findWorksIn(const ViewState* view) const {
  const Workspace* workspace = host_.workspace();
  if (view == nullptr || workspace == nullptr) return false;
  return workspace->findEntryById(view->documentId) != nullptr ||
         workspace->findEntry(view->documentId) != nullptr;
}

void FindBarComponent::ensureFindBar() {
  if (searchBar_) return;
  // Without a parent until a pane hosts it; the component owns it either way.
  searchBar_ = std::make_unique<CSearchBar>();
  searchBar_->setFont(host_.frameFont());
  searchBar_->onFind = [this](const FindSettings& query, SearchDirection direction) {
    runFind(query, direction);
  };
  searchBar_->onClose = [this] {
    moveFindBarToActivePane();
    if (CWorkspaceView* view = host_.workspaceView()) view->focusActiveView();
  };
  moveFindBarToActivePane();
}

void FindBarComponent::moveFindBarToActivePane() {
  CWorkspaceView* workspaceView = host_.workspaceView();
  Workspace* workspace = host_.workspace();
  if (!searchBar_ || workspaceView == nullptr || workspace == nullptr) return;
  const std::uint32_t active = workspace->activePaneId();
  CTabGroupView* host = workspaceView->groupOf(active);
  // A pane deletes what it holds unless it hosts it: the bar moves only to a pane that takes it.
  if (host == nullptr) return;
  for (const std::uint32_t paneId : workspace->layout().paneIds()) {
    if (paneId == active) continue;
    if (CTabGroupView* group = workspaceView->groupOf(paneId)) group->attachFindBar(nullptr);
  }
  host->attachFindBar(&searchBar_->hosting());
}

void FindBarComponent::showFindBar() {
  const ViewState* view = active_.activeView();
  if (view != nullptr && !findWorksIn(view)) return;
  const Settings& settings = settings_.settings();
  FindSettings query;
  query.regex = settings.search.regex;
  query.matchCase = settings.search.matchCase;
  query.wrap = settings.search.wrap;
  std::u16string prefill;
  if (view != nullptr) {
    query = view->findQuery;
    prefill = selectionPrefill(view->viewId, kMaxPrefillBytes);
  }
  // Find again while the bar is open for the tab keeps what was typed there and selects it; what the
  // bar only kept from the tab before is not this tab's, which opens on its own last query.
  const std::uint32_t viewId = view != nullptr ? view->viewId : 0;
  if (searchBar_ && searchBar_->isOpen() && findBarView_ == viewId && prefill.empty()) {
    const FindSettings shown = searchBar_->currentQuery();
    if (!keptFromOtherTab_ || shown != *keptFromOtherTab_) query = shown;
  }
  keptFromOtherTab_.reset();
  ensureFindBar();
  searchBar_->open(prefill, query, settings.search.history);
  findBarView_ = viewId;
  moveFindBarToActivePane();
  // The status is the tab's own, not that of the tab the bar was last open on.
  if (viewId != 0) {
    findStatusText(viewId);
  } else {
    searchBar_->setStatusText({}, false, {});
  }
}

std::u16string FindBarComponent::selectionPrefill(std::uint32_t viewId, std::uint64_t maxBytes) {
  const Workspace* workspace = host_.workspace();
  const TabView* tail = host_.knownTailState(viewId);
  const ViewState* view = workspace != nullptr ? workspace->findView(viewId) : nullptr;
  DocumentSession* session = view != nullptr ? workspace->findEntryById(view->documentId) : nullptr;
  if (session == nullptr || tail == nullptr) return {};
  const auto [low, high] = std::minmax(tail->caret, tail->anchor);
  if (high == low || high - low > maxBytes) return {};
  ByteSpan span{low, high};
  const Result<std::u16string> text = rangeText(session->scanner(), span, maxBytes, false, false, false);
  if (!text || text->empty() || text->find_first_of(u"\r\n") != std::u16string::npos) return {};
  return *text;
}

void FindBarComponent::findAgain(SearchDirection direction) {
  const ViewState* view = active_.activeView();
  if (!findWorksIn(view)) return;
  const FindSettings query =
      searchBar_ && searchBar_->isOpen() ? searchBar_->currentQuery() : view->findQuery;
  if (query.text.empty()) return showFindBar();
  runFind(query, direction);
}

void FindBarComponent::runFind(const FindSettings& query, SearchDirection direction) {
  const ViewState* view = active_.activeView();
  if (!findWorksIn(view)) {
    if (searchBar_) searchBar_->setStatusText(std::u16string(kNoTab), true, {});
    return;
  }
  runFindIn(view->viewId, query, direction);
}

void FindBarComponent::runFindIn(std::uint32_t viewId, const FindSettings& query, SearchDirection direction) {
  Workspace* workspace = host_.workspace();
  ViewState* view = workspace != nullptr ? workspace->findView(viewId) : nullptr;
  if (view == nullptr) return;
  Settings& settings = settings_.settings();
  if (settings.privacy.searchHistory &&
      rememberSearchTerm(settings.search.history, query.text, settings.search.historyLimit)) {
    if (searchBar_) searchBar_->setHistory(settings.search.history);
    settings_.scheduleSettingsSave();
  }
  // The toggles of the latest find are the defaults of the next new view; saved with the settings.
  settings.search.matchCase = query.matchCase;
  settings.search.regex = query.regex;
  settings.search.wrap = query.wrap;
  workspace->setSettings(settings);

  if (workspace->findEntry(view->documentId) != nullptr) {
    eventTabs_.runEventFind(viewId, query, direction);
    return findStatusText(viewId);
  }
  workspace->setViewFinder(&sharedViewFinder());
  const std::uint64_t start = findStartOf(viewId);
  // The workspace goes on from a match only while the view's selection is still that match.
  host_.storeTailState(viewId);
  workspace->startSearch(viewId, query, direction, start);
  if (!searchBar_) return;
  if (view->findState == FindState::Failed) {
    searchBar_->setStatusText(view->findStatus.empty() ? std::u16string(kInvalidSearch) : view->findStatus,
                              true, {});
  } else {
    searchBar_->setStatusText(std::u16string(kSearching), false, {});
  }
}

void FindBarComponent::syncFindBar() {
  moveFindBarToActivePane();
  if (!searchBar_ || !searchBar_->isOpen()) return;
  const ViewState* view = active_.activeView();
  if (view == nullptr) {
    findBarView_ = 0;
    return searchBar_->setStatusText({}, false, {});
  }
  if (view->viewId == findBarView_) return;
  findBarView_ = view->viewId;
  // A tab that never searched leaves what was typed in the bar.
  if (!view->findQuery.text.empty()) {
    searchBar_->showQuery(view->findQuery);
    keptFromOtherTab_.reset();
  } else {
    keptFromOtherTab_ = searchBar_->currentQuery();
  }
  findStatusText(view->viewId);
}

void FindBarComponent::applyOpenSearch(std::uint32_t viewId, const IpcCommand& command, bool positioned) {
  const Workspace* workspace = host_.workspace();
  if (!command.searchText || command.searchText->empty() || workspace == nullptr) return;
  const ViewState* view = workspace->findView(viewId);
  if (view == nullptr || workspace->findEntryById(view->documentId) == nullptr) return;
  FindSettings query = view->findQuery;
  query.text = command.searchText->substr(0, CSearchBar::kMaxQueryChars);
  query.matchCase = (command.flags & IpcFlag::CaseSensitive) != 0;
  query.regex = (command.flags & IpcFlag::Regex) != 0;
  query.structured = false;
  query.wrap = true;
  // Without a place to start from, the find starts at the top of the file.
  if (!positioned) showDataStart(viewId);
  // A plain text in the tab the user sees is the window's find of a text.
  const ViewState* active = active_.activeView();
  if (!query.matchCase && !query.regex && active != nullptr && active->viewId == viewId)
    return findText(query.text);
  ensureFindBar();
  searchBar_->open(query.text, query, settings_.settings().search.history);
  findBarView_ = viewId;
  moveFindBarToActivePane();
  runFindIn(viewId, query, SearchDirection::next);
}

void FindBarComponent::openAndFind(std::uint32_t viewId, const std::u16string& text,
                                   const FindSettings& query) {
  ensureFindBar();
  searchBar_->open(text, query, settings_.settings().search.history);
  findBarView_ = viewId;
  moveFindBarToActivePane();
  runFind(query, SearchDirection::next);
}

void FindBarComponent::findText(const std::u16string& text) {
  const ViewState* view = active_.activeView();
  if (!findWorksIn(view) || text.empty()) return;
  FindSettings query;
  query.text = text.substr(0, CSearchBar::kMaxQueryChars);
  query.wrap = true;
  openAndFind(view->viewId, query.text, query);
}

void FindBarComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::TabState, [this](std::uint64_t viewId) {
    OnDocumentStateChanged(static_cast<std::uint32_t>(viewId));
  });
  events.activeViewChanged.subscribe([this](std::uint32_t, std::uint32_t) { syncFindBar(); });
  events.layoutChanged.subscribe([this] { syncFindBar(); });
  events.fontsChanged.subscribe([this](const FrameFonts& fonts) { setFont(fonts.message); });
}

void FindBarComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IEventFindStatus>(*this);
  peers.offer<IFieldFinds>(*this);
  peers.offer<IFindHistory>(*this);
  peers.offer<IOpenSearches>(*this);
  peers.offer<IFindQueries>(*this);
}

}  // namespace qv::app
