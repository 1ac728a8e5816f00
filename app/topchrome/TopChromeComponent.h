#pragma once

#include "app/commands/CommandIds.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/status/IChromeState.h"
#include "app/topchrome/ITitleSearchHistory.h"
#include "app/topchrome/ITopChromeRow.h"
#include "app/topchrome/ThemeSetting.h"
// The toolbar row under the menu bar and the window's theme: the row's creation, the state its buttons
// show, the search its search box starts, Find in All Open Files and View > Toolbar; the light, dark
// or desktop theme, and the lists, dialogs and menus of the window in its colours. The window places
// the row it makes (ITopChromeRow); the theme follows the settings, the desktop's scheme and the
// widgets that appear (FrameEvents).

#include <cstdint>
#include <string>

class QEvent;
class QKeyEvent;
class QWidget;

namespace qv {
struct SearchRequest;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CTopChrome;
class CommandTable;
class IActiveViewSource;
class IExplorerFolders;
class IExplorerTheme;
class IFindQueries;
class IJobViews;
class ISearchSessions;
class ISettingsSource;
class IStatusSink;
class IFormatStudio;
class IStatusStrip;
class IToolViews;
class ITopChromeHost;
enum class TitleSearchScope : int;

class TopChromeComponent : public IFrameComponent,
                           public ITopChromeRow,
                           public ITitleSearchHistory,
                           public IChromeState {
 public:
  TopChromeComponent(const FrameServices& services, ITopChromeHost& host, IToolViews& toolViews,
                     const IExplorerFolders& explorer, ISearchSessions& searches, IJobViews& jobs,
                     IFindQueries& findQueries);
  TopChromeComponent(const TopChromeComponent&) = delete;
  TopChromeComponent& operator=(const TopChromeComponent&) = delete;
  // The peers' interfaces it implements: ITopChromeRow, ITitleSearchHistory, IChromeState.
  void offerPeers(PeerDirectory& peers) override;
  // The Explorer and the Format Studio a theme switch reaches, taken once every component is made.
  struct Peers {
    IExplorerTheme& explorer;
    IFormatStudio& studio;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // Find in All Open Files (cmd::kFindInAllOpenFiles), View > Toolbar (cmd::kToolbar) and the three themes
  // (cmd::kThemeFollowDesktop-cmd::kThemeDark).
  void registerCommands(CommandTable& table) override;
  // The theme again for a new dpi, a changed setting, a new desktop scheme it follows; each widget
  // that appears in the window in the theme's colours.
  void subscribe(FrameEvents& events) override;
  // Before any pane exists: only the palette and the chrome's theme take the choice.
  void beforePanes() override { applyTheme(); }
  // Find in All Open Files and View > Toolbar; false for any other id.
  bool dispatchChromeCommand(std::uint16_t id);
  static bool isChromeCommand(std::uint32_t id);

  // The toolbar row, and its search box once the window is up (timer 10).
  QWidget* createTopChrome(QWidget* parent) override;
  void createTopChromeSearchBox();
  void shutdown() override { searchBoxTimer_.stop(); }
  bool claimsSearchKey(const QWidget* target, const QKeyEvent& key) const override;
  void setSearchHistory(const std::vector<std::u16string>& history) override;
  // The buttons' switched-on and enabled states from the panels and the active tab.
  void updateChromeState() override;
  // The toolbar's search box: scope 0 all open files, 1 the folder's contents, 2 its file names.
  void searchFromTitleBar(TitleSearchScope scope, const std::u16string& text);
  // Hands the request to the search service and shows its results, or its refusal as an error status.
  void startSearchRequest(SearchRequest request);

 private:
  // (TopChromeTheme.cpp) Stores the choice, applies it and schedules the settings save.
  void setTheme(ThemeSetting theme);
  // Light or dark from the setting (and the desktop's choice when it follows it), for every part.
  void applyTheme();
  // Lists and trees of the window in the theme's colours: each one as it is first shown, all of them
  // after a switch; dialogs and context menus over the window as they open.
  void themeNewControl(QWidget& widget, const QEvent& event);
  void themeAllControls();
  std::u16string folderSearchFolder() const;

  ITopChromeHost& host_;
  IToolViews& toolViews_;
  const IExplorerFolders& explorer_;
  LaterPeers<Peers> peers_;
  ISearchSessions& searches_;
  IJobViews& jobs_;
  IFindQueries& findQueries_;
  IStatusSink& status_;
  IStatusStrip& strip_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  CTopChrome* topChrome_ = nullptr;  // owned by its Qt parent
  FeatureTimer searchBoxTimer_{FeatureTimer::Kind::OneShot, [this] { createTopChromeSearchBox(); }};
};

}  // namespace qv::app
