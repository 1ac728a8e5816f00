// The context menu of a tab: closing, splitting, moving it to a new split or another pane, following,
// and the file's own commands.

#include <QMenu>

#include "app/aiaccess/AiAccessContextMenu.h"
#include "app/aiaccess/IAiAccessViews.h"
#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "app/filecommands/FileProperties.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/peers/ITabMenuItems.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "documents/session/DocumentSession.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Builds the tab menu, shows it and turns the chosen command id into an action. The tab is
// activated first, because the availability checks and the commands sent through dispatchCommand
// carry no view id. Pane entries get ids made up for this one menu: appendTabMoveMenus returns
// them paired with their pane ids, and showTabMenu looks the choice up in that list. A choice is
// tried as an AI access action, then as a pane entry, then by the peers that added items, and last
// as an ordinary frame command.
constexpr int kFirstPaneEntry = 57344;
// Bounds the places looked at in the pane order, the tab's own pane included, so pane entry ids
// stay within 57344 to 57407 and a 65th pane is not offered.
constexpr std::size_t kMaxPaneEntries = 64;

// The id serves both as the menu command and as the key for the shortcut text, so an item and its
// shown shortcut cannot drift apart. The action is returned for callers that add a check mark or a
// tooltip.
QAction* addItem(QMenu& menu, std::u16string_view label, int id, bool enabled) {
  QAction* action = ui::addMenuCommand(menu, id, menuTextWithShortcut(label, static_cast<std::uint32_t>(id)));
  action->setEnabled(enabled);
  return action;
}

}  // namespace

void CMainFrame::showTabMenu(std::uint32_t viewId, QPoint screen) {
  // Activation notifies listeners, so the workspace and the view are looked up only after it.
  onViewActivated(viewId);
  if (!state_->workspace_ || state_->workspace_->findView(viewId) == nullptr) return;
  const LeafLookup leaf = state_->workspace_->layout().findLeafOf(viewId);
  if (!leaf.found) return;
  // The reference points into the layout, so it is read here for the two flags and not used again
  // once the menu runs.
  const std::vector<std::uint32_t>& tabs = state_->workspace_->layout().findPane(leaf.paneId)->pane().tabs;
  const bool several = tabs.size() >= 2;
  // With tabs 4, 7 and 9, tab 7 has a tab to its right and tab 9 has none; a lone tab gets neither
  // this command nor Close Others.
  const bool hasRight = !tabs.empty() && tabs.back() != viewId;
  const auto available = [this](int id) { return commandAvailable(static_cast<std::uint32_t>(id)); };

  QMenu menu(this);
  addItem(menu, u"&Close", cmd::kClose, true);
  addItem(menu, u"Close &Others", cmd::kCloseOtherTabs, several);
  addItem(menu, u"Close Tabs to the &Right", cmd::kCloseTabsToTheRight, hasRight);
  menu.addSeparator();
  addItem(menu, u"Split R&ight", cmd::kSplitRight, true);
  addItem(menu, u"Split &Below", cmd::kSplitDown, true);
  menu.addSeparator();
  // Kept until the menu returns, since the made-up ids mean nothing without this list.
  const std::vector<std::pair<int, std::uint32_t>> paneEntries = appendTabMoveMenus(menu, viewId);
  addItem(menu, u"Open a Cop&y in New Window", cmd::kOpenCopyInNewWindow,
          state_->role_ != WindowRole::Standalone && available(cmd::kOpenCopyInNewWindow));
  menu.addSeparator();
  addItem(menu, tabLive(viewId) ? u"&Pause" : u"Go &Live", cmd::kToggleLive, true);
  // The marker picks the generation items: 0 shows none, 1 shows the history and the pin, 2 adds
  // the way back to the current generation, and 3 leaves only the history command under its pinned
  // label.
  const std::uint8_t rotation = tabMarkers(viewId)[2];
  if (rotation == 2)
    addItem(menu, u"Go to C&urrent Generation", cmd::kGoToCurrentGeneration,
            available(cmd::kGoToCurrentGeneration));
  if (rotation != 0)
    addItem(menu, rotation == 3 ? u"Pinned Generation..." : u"Rotation &History...", cmd::kRotationHistory,
            available(cmd::kRotationHistory));
  if (rotation == 1 || rotation == 2)
    addItem(menu, u"Pin This &Generation", cmd::kPinThisGeneration, available(cmd::kPinThisGeneration));
  QAction* monitor = addItem(menu, u"&Monitor in Background", cmd::kMonitorInBackground,
                             available(cmd::kMonitorInBackground));
  monitor->setCheckable(true);
  monitor->setChecked(tabMarkers(viewId)[0] != 0);
  addItem(menu, u"Add &Alert...", cmd::kAddAlert, available(cmd::kAddAlert));
  menu.addSeparator();
  addItem(menu, u"Reveal in &Explorer", cmd::kRevealInExplorer, available(cmd::kRevealInExplorer));
  QAction* folder = addItem(menu, u"Open Containing &Folder", cmd::kOpenContainingFolder,
                            available(cmd::kOpenContainingFolder));
  // The reason the folder cannot be opened becomes the item's tooltip; Qt menus show action
  // tooltips only after setToolTipsVisible, which is called below.
  if (const Checked<void> openable = containingFolderAvailable(); !openable)
    folder->setToolTip(ui::toQString(openable.problem()));
  menu.setToolTipsVisible(true);
  addItem(menu, u"Open &Terminal Here", cmd::kTerminalInFileFolder, available(cmd::kTerminalInFileFolder));
  menu.addSeparator();
  addItem(menu, u"Copy File &Name", cmd::kCopyFileName, true);
  addItem(menu, u"Copy Full Path", cmd::kCopyFilePath, true);
  menu.addSeparator();
  for (ITabMenuItems* items : components_->peers().all<ITabMenuItems>())
    items->addTabMenuItems(menu, TabMenuPlace::Keeps, viewId);
  // AI access rules name files on disk, and the main window keeps them: an archive member has no path a
  // rule could name, and a linked window leaves the rules to the main window.
  const DocumentSession* document = activeDocument();
  const bool onDisk = document != nullptr && !document->options().archiveMember;
  // A copy of the path, used again after the menu closes without touching the document pointer. An
  // empty path also leaves out the whole submenu.
  const std::u16string filePath = onDisk ? document->path() : std::u16string();
  if (!filePath.empty() && state_->role_ != WindowRole::Linked) {
    const AiAccessView access = components_->peers().take<IAiAccessViews>().aiAccessView(filePath, false);
    QMenu* ai = menu.addMenu(QStringLiteral("AI Access"));
    // The state line is information only, hence disabled, and it is escaped because a menu would
    // read an ampersand in it as a shortcut mark.
    ai->addAction(ui::toQString(ui::escapeMenuText(access.stateLine)))->setEnabled(false);
    ai->addSeparator();
    // Offered only when the file has no rule of its own and inherits none.
    addItem(*ai, u"Allow AI Access to This &File", kAiAccessMenuFirst + int(AiAccessAction::AllowFiles),
            !access.hasOwnRule && !access.inherited);
    addItem(*ai, u"Allow AI Access to &Containing Folder...",
            kAiAccessMenuFirst + int(AiAccessAction::AllowContainingFolder), true);
    addItem(*ai, u"&Why Is This Available to AI?...", kAiAccessMenuFirst + int(AiAccessAction::Explain),
            true);
  }

  const int chosen = ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  // Zero means that nothing was chosen; an id whose item is disabled is dropped as well.
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  if (const auto action = aiAccessActionOfCommand(chosen))
    return components_->peers().take<IAiAccessViews>().onAiAccessAction(*action, {filePath}, false, u"tab");
  for (const auto& [entry, paneId] : paneEntries) {
    if (entry != chosen) continue;
    moveTabToPane(viewId, paneId);
    return;
  }
  for (ITabMenuItems* items : components_->peers().all<ITabMenuItems>())
    if (items->takeTabMenuCommand(chosen, viewId)) return;
  // Ids from kFirstPaneEntry up are never frame commands, so one that nobody took ends here. The
  // limit also keeps the id within the 16 bits of the cast.
  if (chosen < kFirstPaneEntry) dispatchCommand(static_cast<std::uint16_t>(chosen));
}

// Needs a workspace, which showTabMenu has checked. The ids count the entries added, while the
// labels count places in the pane order: with panes 5, 8 and 9 and the tab in 8, the entries are
// "Pane 1" (57344, pane 5) and "Pane 3" (57345, pane 9).
std::vector<std::pair<int, std::uint32_t>> CMainFrame::appendTabMoveMenus(QMenu& menu, std::uint32_t viewId) {
  std::vector<std::pair<int, std::uint32_t>> entries;
  const LeafLookup leaf = state_->workspace_->layout().findLeafOf(viewId);
  const bool several =
      leaf.found && state_->workspace_->layout().findPane(leaf.paneId)->pane().tabs.size() >= 2;

  QMenu* split = menu.addMenu(ui::toQString(u"Move to New &Split"));
  addItem(*split, u"&Left", cmd::kMoveTabToNewSplitLeft, true);
  addItem(*split, u"&Right", cmd::kMoveTabToNewSplitRight, true);
  addItem(*split, u"&Top", cmd::kMoveTabToNewSplitTop, true);
  addItem(*split, u"&Bottom", cmd::kMoveTabToNewSplitBottom, true);
  split->setEnabled(several);

  QMenu* panes = menu.addMenu(ui::toQString(u"Move to Pane"));
  const std::vector<std::uint32_t> order = state_->workspace_->layout().paneIds();
  for (std::size_t i = 0; i < order.size() && i < kMaxPaneEntries; ++i) {
    if (order[i] == leaf.paneId) continue;
    std::u16string label = format(u"Pane {}", i + 1);
    const LayoutPane& pane = state_->workspace_->layout().findPane(order[i])->pane();
    if (!pane.tabs.empty()) {
      // The active index is held to the last tab: 5 in a pane of two tabs reads tab 1. The test
      // for an empty pane must come first, or the size less one would wrap round.
      const std::size_t active = std::min<std::size_t>(pane.active, pane.tabs.size() - 1);
      label += u" — " + state_->workspace_->displayNameOf(pane.tabs[active]);
    }
    const int id = kFirstPaneEntry + static_cast<int>(entries.size());
    ui::addMenuCommand(*panes, id, label);
    entries.emplace_back(id, order[i]);
  }
  // With no other pane to move to, the submenu stays visible but disabled.
  panes->setEnabled(!entries.empty());

  for (ITabMenuItems* items : components_->peers().all<ITabMenuItems>())
    items->addTabMenuItems(menu, TabMenuPlace::Moves, viewId);
  return entries;
}

void CMainFrame::moveTabToPane(std::uint32_t viewId, std::uint32_t paneId) {
  if (!state_->workspace_ || state_->workspace_->layout().findPane(paneId) == nullptr) return;
  // The tab's scroll place, caret and pause go into the workspace's record before the move, so
  // that whatever reads the record from here on finds the current values.
  storeTailState(viewId);
  WorkspaceTarget target;
  target.paneId = paneId;
  moveTabInWindow(viewId, target);
}

}  // namespace qv::app
