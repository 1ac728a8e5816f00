// The terminals of a window: the view in the bottom panel, the commands that show it and open
// terminals, and the folder a new terminal starts in.

#include "app/terminal/TerminalComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <memory>

#include "app/commands/CommandIds.h"
#include "app/explorer/IExplorerFolders.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/terminal/CTerminalView.h"
#include "app/terminal/ITerminalHost.h"
#include "documents/session/DocumentSession.h"
#include "terminal/session/LaunchText.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kTerminalViewKey = u"terminal";

std::u16string folderOf(std::u16string_view path) {
  const auto slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace

TerminalComponent::TerminalComponent(const FrameServices& services, ITerminalHost& host,
                                     IToolViews& toolViews, IExplorerFolders& explorer)
    : host_(host),
      toolViews_(toolViews),
      explorer_(explorer),
      status_(services.status),
      active_(services.activeView),
      settings_(services.settings) {}

void TerminalComponent::registerCommands(CommandTable& table) {
  table.add(
      cmd::kTerminalView, cmd::kTerminalInFileFolder,
      [this](std::uint16_t id) { dispatchTerminalCommand(id); },
      [](std::uint16_t) { return CommandItemState{}; });
}

void TerminalComponent::addTerminalView() {
  auto view = std::make_unique<CTerminalView>();
  terminalView_ = view.get();
  view->settings = [this]() -> const Settings::Terminal& { return settings_.settings().terminal; };
  view->currentFolder = [this] { return terminalFolder(); };
  view->viewFonts = [this] { return host_.renderContext(); };
  view->status = [this](const std::u16string& text, bool error) { status_.setStatus(text, error); };
  view->revealFolder = [this](const std::u16string& folder) { explorer_.showFolderInExplorer(folder); };
  view->tabChanged = [this] {
    if (CToolPanel* panel = toolViews_.toolPanel()) panel->update();
  };
  toolViews_.addToolView(std::move(view));
}

std::uint64_t TerminalComponent::runningTerminalCount() const {
  return terminalView_ != nullptr ? terminalView_->runningSessionCount() : 0;
}

bool TerminalComponent::claimsFocusedKey(const QWidget* focus, const QKeyEvent& key) const {
  return terminalView_ != nullptr && terminalView_->claimsKey(focus, key);
}

void TerminalComponent::addRunningWork(RunningWork& work) const {
  work.terminalSessions += runningTerminalCount();
}

std::u16string TerminalComponent::terminalFolder() const {
  if (const DocumentSession* document = active_.activeDocument()) {
    std::u16string folder = folderOf(document->filePathOnDisk());
    if (isUsableWorkingDirectory(folder)) return folder;
  }
  if (std::u16string explorer = explorer_.explorerFolder(); isUsableWorkingDirectory(explorer))
    return explorer;
  return {};
}

void TerminalComponent::openTerminalHere(const std::u16string& folder) {
  if (!isUsableWorkingDirectory(folder)) {
    status_.setStatus(u"This folder cannot be opened in a terminal: " + folder, true);
    return;
  }
  toolViews_.ensureToolPanel();
  if (terminalView_ == nullptr) return;
  terminalView_->openTerminalHere(folder);
  toolViews_.showToolView(kTerminalViewKey, true);
  terminalView_->focus();
}

bool TerminalComponent::dispatchTerminalCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kTerminalView:
      toolViews_.showToolView(kTerminalViewKey, true);
      return true;
    case cmd::kNewTerminal: {
      const bool hadTerminals = terminalView_ != nullptr && !terminalView_->entries().empty();
      const std::size_t before = terminalView_ != nullptr ? terminalView_->entries().size() : 0;
      toolViews_.showToolView(kTerminalViewKey, true);
      // Showing the view the first time opens a terminal by itself.
      if (terminalView_ == nullptr) return true;
      if (hadTerminals || terminalView_->entries().size() == before) terminalView_->openTerminal({}, {}, {});
      terminalView_->focus();
      return true;
    }
    case cmd::kTerminalInFileFolder:
      // The folder of the active file itself: a folder that has gone is said so, not replaced by another.
      if (const DocumentSession* document = active_.activeDocument())
        openTerminalHere(folderOf(document->filePathOnDisk()));
      return true;
    default:
      return false;
  }
}

void TerminalComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IExplorerTerminals>(*this);
  peers.offer<IPanelTerminals>(*this);
  peers.offer<IFocusedKeys>(*this);
  peers.offer<IRunningWork>(*this);
}

}  // namespace qv::app
