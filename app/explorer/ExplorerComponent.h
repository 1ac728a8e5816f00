#pragma once
// The Explorer panel of a window: the panel made with the shell layout and wired to the window through
// its host, the View commands that show, collapse and focus it (with Reveal, Open Containing Folder and
// File Properties of the active file), and the roads into it from elsewhere (a folder to show, an
// archive opened without an entry, the active document).

#include <cstdint>
#include <string>

#include "app/aiaccess/IAiBadges.h"
#include "app/commands/CommandIds.h"
#include "app/explorer/IExplorerFolders.h"
#include "app/explorer/IExplorerTheme.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/IFocusedKeys.h"
#include "app/framehost/peers/IShellSidePanel.h"
#include "app/help/IHelpPanel.h"
#include "ipc/dispatch/IExplorerRequests.h"
#include "ipc/dispatch/IIpcRequestHost.h"

class QWidget;

namespace qv {
struct EventLogSource;
struct EventOptions;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CExplorerPanel;
class CommandTable;
class IActiveViewSource;
class IEventTabs;
class IExplorerHost;
class IExplorerTerminals;
class IFileHashes;
class IAiAccessViews;
class ISidePanels;
class ISplitOpening;
class IProblemsList;
class IRecentEntries;
class ISearchSessions;
class ISettingsSource;
class IStatusSink;

class ExplorerComponent : public IFrameComponent,
                          public IExplorerFolders,
                          public IExplorerTheme,
                          public IExplorerReveal,
                          public IAiBadges,
                          public IHelpPanel,
                          public IExplorerRequests,
                          public IShellSidePanel,
                          public IFocusedKeys {
 public:
  // The access rules belong to the main window: a linked window's Explorer offers no AI Access menu.
  ExplorerComponent(const FrameServices& services, IExplorerHost& host, WindowRole role,
                    IProblemsList& reveal, IRecentEntries& recent);
  ExplorerComponent(const ExplorerComponent&) = delete;
  ExplorerComponent& operator=(const ExplorerComponent&) = delete;
  // The peers' interfaces it implements: IExplorerFolders, IExplorerReveal, the left side panel and its
  // keys among others.
  void offerPeers(PeerDirectory& peers) override;
  void setWindowRole(WindowRole role) override { role_ = role; }

  // The peers its rows open, all released before it: the searches and the event tabs (made before it),
  // the terminals and the source drops' new split (made after it) and the file hashes (made with the
  // window's panes). It takes them once the file hashes are offered (takePanePeers), before the panel,
  // and lets go of them (releasePeers) before the window releases any component.
  struct Peers {
    ISearchSessions& searches;
    IEventTabs& eventTabs;
    IExplorerTerminals& terminals;
    IFileHashes& fileHashes;
    ISidePanels& sidePanels;
    IAiAccessViews& aiAccess;
    ISplitOpening& splits;
  };
  void takePanePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // Explorer (cmd::kExplorer), Focus Explorer (cmd::kFocusExplorer), Collapse Explorer
  // (cmd::kCollapseExplorer), Reveal Current File (cmd::kRevealInExplorer), Open Containing Folder
  // (cmd::kOpenContainingFolder) and File Properties (cmd::kFileProperties).
  void registerCommands(CommandTable& table) override;
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;
  static bool isExplorerCommand(std::uint32_t id);
  // False for any other id, and before the panel exists.
  bool dispatchExplorerCommand(std::uint16_t id);

  PanelSide panelSide() const override { return PanelSide::Left; }
  // Makes the panel once, as the shell layout is made; `layout` turns its commands into the window's.
  QWidget* createSidePanel(QWidget* layout) override;
  // The panel goes before the workspace: its rows ask whether their file is open while Qt lays them out.
  void servicesReleasing() override;
  // The Explorer's own keys (F5, Ctrl+C, Alt+Up ...) while the focus is in its panel.
  bool claimsFocusedKey(const QWidget* focus, const QKeyEvent& key) const override;
  void applyExplorerTheme() override;
  const QWidget* helpPanel() const override;
  std::u16string_view helpPanelTopic() const override { return u"explorer"; }
  // The panel's groups read again from the recent lists and favourites; nothing without a panel.
  void refillExplorerGroups() override;

  // An absolute folder to the front of the recent folders, while the privacy settings keep them.
  void rememberRecentFolder(const std::u16string& folder);
  void showFolderInExplorer(const std::u16string& folder) override;
  std::u16string explorerFolder() const override;
  // An archive named without an entry is browsed in the Explorer; false for any other path.
  bool browseArchiveInExplorer(const std::u16string& path) override;
  // The active file shown in the panel, while it follows the active tab.
  void followActiveInExplorer();
  // A file shown selected in its folder in the Explorer panel.
  void revealPathInExplorer(const std::u16string& path) override;
  void repaintAiBadges() override;

 private:
  void openEventLog(const EventLogSource& source, EventOptions query);

  IExplorerHost& host_;
  LaterPeers<Peers> peers_;
  IProblemsList& reveal_;
  IRecentEntries& recent_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  WindowRole role_;
  CExplorerPanel* explorerPanel_ = nullptr;  // owned by the shell layout until servicesReleasing
};

}  // namespace qv::app
