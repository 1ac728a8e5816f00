/*
 * Connects the toolbar row with the rest of the window: clicks and searches in the row become
 * commands and search requests, and panel and tab state goes back to it as one State value. Both
 * ways of starting a search, Find in All Open Files and the row's search box, end in
 * startSearchRequest. Settings are changed in place and a save is scheduled afterwards. The row
 * may not exist yet, so the code that pushes something to it tests topChrome_ first.
 */
#include "app/topchrome/TopChromeComponent.h"

#include <algorithm>
#include <optional>

#include "app/commands/CommandIds.h"
#include "app/explorer/IExplorerFolders.h"
#include "app/explorer/IExplorerTheme.h"
#include "app/findbar/IFindQueries.h"
#include "app/formatstudio/IFormatStudio.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/jobsview/IJobViews.h"
#include "app/searches/ISearchSessions.h"
#include "app/topchrome/CTopChrome.h"
#include "app/topchrome/ITopChromeHost.h"
#include "core/base/Format.h"
#include "documents/session/DocumentSession.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

constexpr std::int64_t kSearchBoxDelayMs = 1;
constexpr std::u16string_view kAdvancedSearchKey = u"advanced";
// A longer selection is no search text anyone meant.
constexpr std::uint64_t kMaxFindAllSelectionBytes = 512;
constexpr std::u16string_view kNoFolderForSearch =
    u"Choose a folder in the Explorer first, or search all open files.";

}  // namespace

// Keeps references, so the services and peers passed in must outlive the component. The Explorer
// theme and Format Studio are not among them: they arrive in takePeers, which has to run before
// applyTheme uses them.
TopChromeComponent::TopChromeComponent(const FrameServices& services, ITopChromeHost& host,
                                       IToolViews& toolViews, const IExplorerFolders& explorer,
                                       ISearchSessions& searches, IJobViews& jobs, IFindQueries& findQueries)
    : host_(host),
      toolViews_(toolViews),
      explorer_(explorer),
      searches_(searches),
      jobs_(jobs),
      findQueries_(findQueries),
      status_(services.status),
      strip_(services.strip),
      active_(services.activeView),
      settings_(services.settings) {}

void TopChromeComponent::registerCommands(CommandTable& table) {
  const auto always = [](std::uint16_t) { return true; };
  table.add(
      cmd::kFindInAllOpenFiles, [this](std::uint16_t id) { dispatchChromeCommand(id); },
      [](std::uint16_t) { return CommandItemState{}; }, always);
  table.add(
      cmd::kToolbar, [this](std::uint16_t id) { dispatchChromeCommand(id); },
      [this](std::uint16_t) {
        return CommandItemState{true, settings_.settings().window.toolbar};
      },
      always);
  table.add(
      cmd::kThemeFollowDesktop, cmd::kThemeDark,
      [this](std::uint16_t id) {
        // The theme ids must be consecutive and in the order of ThemeSetting, as the offset from
        // the first id is the stored byte: kThemeFollowDesktop + 2 gives Dark.
        setTheme(themeSettingOf(static_cast<std::uint8_t>(id - cmd::kThemeFollowDesktop)));
      },
      [this](std::uint16_t id) {
        return CommandItemState{true, std::uint32_t(settings_.settings().appearance.theme) ==
                                          std::uint32_t(id - cmd::kThemeFollowDesktop)};
      },
      always);
}

// The folder a folder search of the title bar uses: the Explorer's, else the one it showed last (kept
// only while explorer.rememberFolder is on).
std::u16string TopChromeComponent::folderSearchFolder() const {
  // An empty result means that neither source has a folder; searchFromTitleBar reports that as an
  // error.
  std::u16string folder = explorer_.explorerFolder();
  return !folder.empty() ? folder : settings_.settings().explorer.lastFolder;
}

QWidget* TopChromeComponent::createTopChrome(QWidget* parent) {
  topChrome_ = new CTopChrome(parent, settings_.settings().window.toolbar);
  // The callbacks capture this component, so it must live as long as the row can call them. They
  // are set before the first updateButtons.
  topChrome_->commandAvailable = [this](int command) {
    return command > 0 && command <= 0xFFFF && host_.commandAvailable(static_cast<std::uint32_t>(command));
  };
  topChrome_->onCommand = [this](int command) {
    // Command ids are 16 bits wide. Without this check the cast would turn 65537 into command 1.
    if (command <= 0 || command > 0xFFFF) return;
    host_.dispatchCommand(static_cast<std::uint16_t>(command));
    // The command may have switched a panel or the live state, so the buttons are refreshed right
    // after it.
    updateChromeState();
  };
  topChrome_->onSearch = [this](TitleSearchScope scope, const std::u16string& text) {
    searchFromTitleBar(scope, text);
  };
  topChrome_->currentFolder = [this] { return folderSearchFolder(); };
  topChrome_->onEscape = [this] { host_.focusActiveView(); };
  topChrome_->updateButtons();
  updateChromeState();
  // The search box comes once the window is up, so that start-up does not wait for it.
  searchBoxTimer_.start(kSearchBoxDelayMs);
  return topChrome_;
}

void TopChromeComponent::createTopChromeSearchBox() {
  // Stopping the timer first means that a direct call also cancels the pending one. With search
  // history turned off in the privacy settings, the box gets an empty list even if the settings
  // still hold old entries.
  searchBoxTimer_.stop();
  const Settings& settings = settings_.settings();
  if (topChrome_ != nullptr)
    topChrome_->createSearchBox(settings.privacy.searchHistory ? settings.search.globalHistory
                                                               : std::vector<std::u16string>());
}

bool TopChromeComponent::claimsSearchKey(const QWidget* target, const QKeyEvent& key) const {
  return topChrome_ != nullptr && topChrome_->claimsSearchKey(target, key);
}

void TopChromeComponent::setSearchHistory(const std::vector<std::u16string>& history) {
  if (topChrome_ != nullptr) topChrome_->setSearchHistory(history);
}

// The theme commands are not counted here: their handlers call setTheme directly and never pass
// through dispatchChromeCommand.
bool TopChromeComponent::isChromeCommand(std::uint32_t id) {
  return id == cmd::kFindInAllOpenFiles || id == cmd::kToolbar;
}

bool TopChromeComponent::dispatchChromeCommand(std::uint16_t id) {
  Settings& settings = settings_.settings();
  if (id == cmd::kToolbar) {
    // The setting is flipped first, and the row is then given the new value. This also works
    // before the row exists, since createTopChrome reads the same setting.
    settings.window.toolbar = !settings.window.toolbar;
    if (topChrome_ != nullptr) topChrome_->setToolbarShown(settings.window.toolbar);
    settings_.scheduleSettingsSave();
    return true;
  }
  if (id != cmd::kFindInAllOpenFiles) return false;
  // The query: a one-line selection of the active tab, else the find bar's text while it is open.
  std::u16string text;
  if (const ViewState* active = active_.activeView();
      active != nullptr && active_.activeDocument() != nullptr)
    text = findQueries_.selectionPrefill(active->viewId, kMaxFindAllSelectionBytes);
  // Empty while the find bar is closed. When it is open its options are used below even if the
  // text came from the selection.
  const std::optional<FindSettings> bar = findQueries_.openQuery();
  if (text.empty() && bar) text = bar->text;
  // The toolbar's box takes it when it is shown.
  if (topChrome_ != nullptr && topChrome_->focusSearch(text)) return true;
  // Without a text there is nothing to search for, so the advanced search view is opened instead.
  if (text.empty()) {
    toolViews_.showToolView(kAdvancedSearchKey, true);
    return true;
  }
  // The scope stays at its default, just as searchFromTitleBar leaves it for OpenFiles. With the
  // find bar closed, wrap and fieldCondition keep their defaults too, and the other two options
  // come from the search settings.
  SearchRequest request;
  if (bar) {
    request.query.regex = bar->regex;
    request.query.matchCase = bar->matchCase;
    request.query.wrap = bar->wrap;
    request.query.fieldCondition = bar->structured;
  } else {
    request.query.regex = settings.search.regex;
    request.query.matchCase = settings.search.matchCase;
  }
  request.query.text = std::move(text);
  startSearchRequest(std::move(request));
  return true;
}

void TopChromeComponent::updateChromeState() {
  if (topChrome_ == nullptr) return;
  // Built from scratch at each call, so nothing of the previous tab is carried over. Without an
  // active view the two document flags keep their defaults.
  CTopChrome::State state;
  state.explorerShown = settings_.settings().explorer.visible;
  state.inspectorShown = settings_.settings().window.inspector;
  const CToolPanel* panel = toolViews_.toolPanel();
  state.bottomPanelShown = panel != nullptr && panel->isVisible();
  if (active_.activeView() != nullptr) {
    state.documentActive = host_.activeTabIsDocument();
    // The host is asked for the live state only when the active tab is a document.
    state.documentLive = state.documentActive && host_.activeTabLive();
  }
  topChrome_->setState(state);
}

void TopChromeComponent::searchFromTitleBar(TitleSearchScope scope, const std::u16string& text) {
  if (!host_.hasWorkspace() || text.empty()) return;
  Settings& settings = settings_.settings();
  if (settings.privacy.searchHistory) {
    auto& history = settings.search.globalHistory;
    // Removing the text before inserting it moves a repeated search to the front instead of
    // listing it twice: with a, b, c stored, searching for b gives b, a, c.
    std::erase(history, text);
    history.insert(history.begin(), text);
    // A limit of 0 still keeps the newest entry. The cut comes after the insertion, so the oldest
    // entries are the ones dropped.
    const std::size_t limit = std::max<std::uint64_t>(settings.search.historyLimit, 1);
    if (history.size() > limit) history.resize(limit);
    if (topChrome_ != nullptr) topChrome_->setSearchHistory(history);
    settings_.scheduleSettingsSave();
  }
  SearchRequest request;
  request.query.text = text;
  request.query.regex = settings.search.regex;
  request.query.matchCase = settings.search.matchCase;
  if (scope != TitleSearchScope::OpenFiles) {
    // The history has been updated by now, so a search refused here for lack of a folder is still
    // remembered.
    const std::u16string folder = folderSearchFolder();
    if (folder.empty()) {
      status_.setStatus(std::u16string(kNoFolderForSearch), true);
      return;
    }
    request.folder = folder;
    request.recursive = settings.explorer.searchSubfolders;
    if (scope == TitleSearchScope::Folder) {
      request.scope = SearchRequest::Scope::folderFiles;
    } else {
      request.scope = SearchRequest::Scope::folderNames;
      // File names are matched as plain text without regard to case, whatever the search settings
      // say. Only this request changes, not the settings.
      request.query.regex = false;
      request.query.matchCase = false;
    }
  }
  startSearchRequest(std::move(request));
}

void TopChromeComponent::startSearchRequest(SearchRequest request) {
  // Tested here as well because dispatchChromeCommand arrives without having checked for a
  // workspace.
  if (!host_.hasWorkspace()) return;
  const SearchService::Started started = host_.startSearch(std::move(request));
  // Session 0 means the search was refused; the message then says why, and no results view is
  // opened.
  if (started.session == 0) {
    status_.setStatus(started.message, true);
    return;
  }
  status_.setStatus(format(u"Search #{} started - results in Search Results.", started.session), false);
  searches_.showSearchSession(started.session);
  jobs_.refreshJobViews();
}

void TopChromeComponent::subscribe(FrameEvents& events) {
  // A new dpi renews just the row's theme, while the theme events below run the full applyTheme.
  events.dpiChanged.subscribe([this](std::uint32_t) {
    if (topChrome_ != nullptr) topChrome_->applyTheme();
  });
  events.settingsApplied.subscribe([this](const SettingsChange& change) {
    // Calls applyTheme and not setTheme: the choice is already in the settings, so there is
    // nothing to store or save again.
    if (change.before.appearance.theme != change.after.appearance.theme) applyTheme();
  });
  // Only a window that follows the desktop's colours takes its new scheme.
  events.desktopThemeChanged.subscribe([this] {
    if (themeSettingOf(settings_.settings().appearance.theme) == ThemeSetting::FollowDesktop) applyTheme();
  });
  events.widgetAppears.subscribe(
      [this](QWidget& widget, const QEvent& event) { themeNewControl(widget, event); });
}

void TopChromeComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.explorer = peers.take<IExplorerTheme>(), .studio = peers.take<IFormatStudio>()});
}

void TopChromeComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<ITopChromeRow>(*this);
  peers.offer<IChromeState>(*this);
  peers.offer<ITitleSearchHistory>(*this);
}

}  // namespace qv::app
