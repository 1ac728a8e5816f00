// The menus as they open: the components that fill a menu of their own fill it again, and every item
// whose command this window knows gets its grayed and checked state from the active tab, the settings
// and the window's role.
// Nothing is cached; each opening starts from the current state.

#include <QAction>
#include <QMenu>

#include <optional>

#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/peers/IOwnMenus.h"
#include "app/menus/MainMenu.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

struct MenuItemState {
  bool enabled = true;
  bool checked = false;
};

}  // namespace

void CMainFrame::OnInitMenuPopup(QMenu* popup) {
  if (popup == nullptr) return;
  for (IOwnMenus* owner : components_->peers().all<IOwnMenus>())
    if (owner->fillOwnMenu(*popup)) return;

  const ViewState* view = activeView();
  const DocumentSession* document = activeDocument();
  const TabView* tail = nullptr;
  if (view != nullptr)
    if (const auto found = state_->tailStates_.find(view->viewId); found != state_->tailStates_.end())
      tail = &found->second;
  const bool paused = tail != nullptr ? tail->paused : view != nullptr && view->paused == FollowState::Paused;
  const bool lineNumbers = tail != nullptr   ? tail->showLineNumbers
                           : view != nullptr ? view->lineNumbers
                                             : state_->settings_.viewer.lineNumbers;
  const bool observationTime = tail != nullptr   ? tail->showObservationTime
                               : view != nullptr ? view->observationTime
                                                 : state_->settings_.viewer.observationTime;
  const bool wordWrap = tail != nullptr   ? tail->wrap
                        : view != nullptr ? view->wordWrap
                                          : state_->settings_.viewer.wordWrap;
  // An event tab's copy, selection and follow commands are its own (app/eventtab/).
  const bool eventTab = view != nullptr && state_->workspace_->findEntry(view->documentId) != nullptr;
  const bool safeMode = state_->start_->global.safeMode;
  const bool mainWindow = state_->role_ == WindowRole::Main;
  std::size_t paneTabs = 0;
  if (view != nullptr) {
    const LeafLookup leaf = state_->workspace_->layout().findLeafOf(view->viewId);
    if (const LayoutNode* pane = leaf.found ? state_->workspace_->layout().findPane(leaf.paneId) : nullptr)
      paneTabs = pane->pane().tabs.size();
  }

  // The rule of one item; none for the ids this window leaves to their builder.
  bool keptCheck = false;
  const auto stateOf = [&](std::uint32_t id) -> std::optional<MenuItemState> {
    MenuItemState state;
    if (id <= 0xFFFFu)
      if (const std::optional<CommandItemState> routed =
              state_->commandTable_.state(static_cast<std::uint16_t>(id)))
        return MenuItemState{routed->enabled, routed->checked};
    if (id >= kEncodingBand.first && id <= kEncodingAcceptedLast) {
      state.enabled = document != nullptr;
      state.checked =
          document != nullptr && std::uint32_t(document->options().encoding) == id - kEncodingBand.first;
      return state;
    }
    if (id >= cmd::kMoveTabToNewSplitLeft && id <= cmd::kMoveTabToNewSplitBottom) {
      state.enabled = paneTabs >= 2;
      return state;
    }
    switch (id) {
      case cmd::kClose:
      case cmd::kNextTab:
      case cmd::kPreviousTab:
        state.enabled = view != nullptr;
        return state;
      case cmd::kHideToTray:
        // Only where the desktop has a notification area can the window hide behind an icon there.
        state.enabled = components_->alerts_->trayNotifier() && components_->alerts_->keepsTrayIcon() &&
                        TrayNotifier::available();
        return state;
      case cmd::kCloseAll:
        state.enabled = state_->workspace_ && (!state_->workspace_->fileDocumentIds().empty() ||
                                               !state_->workspace_->eventDocumentIds().empty());
        return state;
      case cmd::kCloseOtherTabs:
      case cmd::kCloseTabsToTheRight:
        state.enabled = paneTabs >= 2;
        return state;
      case cmd::kGoToBeginning:
        state.enabled = document != nullptr;
        return state;
      case cmd::kGoToEnd:
      case cmd::kSplitRight:
      case cmd::kSplitDown:
      case cmd::kToggleLive:
        state.enabled = document != nullptr || eventTab;
        return state;
      // A metrics tab in front gives its own (the command table).
      case cmd::kGoLive:
      case cmd::kPause:
        state.enabled = document != nullptr || eventTab;
        state.checked = state.enabled && paused == (id == cmd::kPause);
        return state;
      case cmd::kLineNumbers:
        state.checked = lineNumbers;
        return state;
      case cmd::kObservationTime:
        state.checked = observationTime;
        return state;
      case cmd::kWordWrap:
        state.checked = wordWrap;
        return state;
      case cmd::kHighlightCurrentLine:
        state.checked = state_->settings_.viewer.highlightCurrentLine;
        return state;
      case cmd::kCloseSplit:
        state.enabled = state_->workspace_ && state_->workspace_->layout().paneIds().size() >= 2;
        return state;
      case cmd::kWhenClosingAsk:
      case cmd::kWhenClosingMinimize:
      case cmd::kWhenClosingExit:
        state.checked =
            std::uint32_t(state_->settings_.general.closeAction) == 2 - (id - cmd::kWhenClosingAsk);
        return state;
      case cmd::kLinkedExitAsk:
      case cmd::kLinkedExitClose:
      case cmd::kLinkedExitLeaveRunning:
        state.enabled = state_->role_ != WindowRole::Linked;
        state.checked =
            std::uint32_t(state_->settings_.general.linkedWindowsOnExit) == id - cmd::kLinkedExitAsk;
        return state;
      case cmd::kReopenWorkspaceAtStart:
        state.enabled = mainWindow && !safeMode;
        state.checked = state_->settings_.general.restoreWorkspace;
        return state;
      default:
        break;
    }
    if (isDispatchedCommand(id)) {
      // Without a rule of its own an item is enabled exactly when this window can carry it out now;
      // its check mark stays as its builder set it.
      state.enabled = commandAvailable(id);
      state.checked = keptCheck;
      return state;
    }
    return std::nullopt;
  };

  for (QAction* action : popup->actions()) {
    if (action->isSeparator() || action->menu() != nullptr) continue;
    const std::uint32_t id = commandIdOf(action);
    if (id == 0 || id == 0xFFFFFFFFu) continue;
    keptCheck = action->isChecked();
    std::optional<MenuItemState> state = stateOf(id);
    if (!state) continue;
    // A command is enabled only when this window carries it out, whatever its rule says.
    if (isDispatchedCommand(id) && !commandAvailable(id)) state->enabled = false;
    action->setEnabled(state->enabled);
    action->setCheckable(state->checked || action->isCheckable());
    action->setChecked(state->checked);
  }
}

}  // namespace qv::app
