#pragma once

#include "app/closing/IRunningWork.h"
#include "app/commands/CommandIds.h"
#include "app/explorer/IExplorerTerminals.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/peers/IFocusedKeys.h"
#include "app/toolpanel/IPanelTerminals.h"
// The terminals of a window: the Terminal view of the bottom panel, the commands that show it and open
// terminals (View > Terminal, New Terminal, Open Terminal in the File's Folder), and the folder a new
// terminal starts in. The window makes it with what it needs of it and hands it the view's place.

#include <cstdint>
#include <string>

namespace qv::app {

struct FrameServices;

class CTerminalView;
class CommandTable;
class IActiveViewSource;
class ISettingsSource;
class IStatusSink;
class IExplorerFolders;
class ITerminalHost;
class IToolViews;

class TerminalComponent : public IFrameComponent,
                          public IExplorerTerminals,
                          public IPanelTerminals,
                          public IFocusedKeys,
                          public IRunningWork {
 public:
  TerminalComponent(const FrameServices& services, ITerminalHost& host, IToolViews& toolViews,
                    IExplorerFolders& explorer);
  TerminalComponent(const TerminalComponent&) = delete;
  TerminalComponent& operator=(const TerminalComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // cmd::kTerminalView (the view), cmd::kNewTerminal (New Terminal) and cmd::kTerminalInFileFolder (in the
  // active file's folder): always enabled; the handlers say why where they cannot open a terminal.
  void registerCommands(CommandTable& table) override;
  bool dispatchTerminalCommand(std::uint16_t id);

  // Makes the Terminal view and adds it to the bottom panel, once, as the panel is made.
  void addTerminalView() override;
  std::uint64_t runningTerminalCount() const override;
  // While the terminal has the focus, every key but its few application keys belongs to the shell.
  bool claimsFocusedKey(const QWidget* focus, const QKeyEvent& key) const override;
  // The terminals still running, which closing the window would end.
  void addRunningWork(RunningWork& work) const override;
  // The folder of the active document, else the explorer panel's folder; empty when neither is usable.
  std::u16string terminalFolder() const;
  // Opens a terminal in the folder in the bottom panel, or says why the folder cannot be used.
  void openTerminalHere(const std::u16string& folder) override;

 private:
  ITerminalHost& host_;
  IToolViews& toolViews_;
  IExplorerFolders& explorer_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  CTerminalView* terminalView_ = nullptr;  // owned by the bottom panel
};

}  // namespace qv::app
