// The main frame's side of the Terminal view: the view in the bottom panel, the commands that show it
// and open terminals, and the folder a new terminal starts in.

#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/terminal/CTerminalView.h"
#include "app/toolpanel/ToolPanelComponent.h"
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

void CMainFrame::addTerminalView() {
  auto view = std::make_unique<CTerminalView>();
  terminalView_ = view.get();
  view->settings = [this]() -> const Settings::Terminal& { return settings_.terminal; };
  view->currentFolder = [this] { return terminalFolder(); };
  view->viewFonts = [this] { return renderContext(); };
  view->status = [this](const std::u16string& text, bool error) { setStatus(text, error); };
  view->revealFolder = [this](const std::u16string& folder) { showFolderInExplorer(folder); };
  view->tabChanged = [this] {
    if (bottomPanel_->toolPanel() != nullptr) bottomPanel_->toolPanel()->update();
  };
  bottomPanel_->toolPanel()->addView(std::move(view));
}

std::u16string CMainFrame::terminalFolder() const {
  if (const DocumentSession* document = activeDocument()) {
    std::u16string folder = folderOf(document->path());
    if (isUsableWorkingDirectory(folder)) return folder;
  }
  if (explorerPanel_ != nullptr && isUsableWorkingDirectory(explorerPanel_->currentFolder()))
    return explorerPanel_->currentFolder();
  return {};
}

void CMainFrame::openTerminalHere(const std::u16string& folder) {
  if (!isUsableWorkingDirectory(folder)) {
    setStatus(u"This folder cannot be opened in a terminal: " + folder, true);
    return;
  }
  bottomPanel_->ensureToolPanel();
  if (terminalView_ == nullptr) return;
  terminalView_->openTerminalHere(folder);
  bottomPanel_->showToolView(kTerminalViewKey, true);
  terminalView_->focus();
}

bool CMainFrame::dispatchTerminalCommand(std::uint16_t id) {
  switch (id) {
    case 40343:
      bottomPanel_->showToolView(kTerminalViewKey, true);
      return true;
    case cmd::kNewTerminal: {
      const bool hadTerminals = terminalView_ != nullptr && !terminalView_->entries().empty();
      const std::size_t before = terminalView_ != nullptr ? terminalView_->entries().size() : 0;
      bottomPanel_->showToolView(kTerminalViewKey, true);
      // Showing the view the first time opens a terminal by itself.
      if (terminalView_ == nullptr) return true;
      if (hadTerminals || terminalView_->entries().size() == before) terminalView_->openTerminal({}, {}, {});
      terminalView_->focus();
      return true;
    }
    case 40345:
      // The folder of the active file itself: a folder that has gone is said so, not replaced by another.
      if (const DocumentSession* document = activeDocument()) openTerminalHere(folderOf(document->path()));
      return true;
    default:
      return false;
  }
}

}  // namespace qv::app
