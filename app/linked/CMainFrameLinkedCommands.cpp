// The commands of linked windows: File > New Linked Window, and the active tab opened as a copy in, or
// moved to, a new linked window.

#include "app/commands/CommandIds.h"
#include "app/linked/CLinkedWindowDlg.h"
#include "app/linked/LinkedWindowState.h"
#include "app/status/StatusComponent.h"
#include "app/transfer/TransferRefusal.h"
#include "core/base/Format.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kNewLinkedWindow = 40694;
constexpr std::uint16_t kOpenCopyInNewWindow = 40695;
constexpr std::uint16_t kMoveTabToNewWindow = 40748;

}  // namespace

// An empty result means the id is not one of these commands; false means it is, but cannot be used
// now.
std::optional<bool> CMainFrame::linkedCommandAvailable(std::uint32_t id) const {
  if (kLinkedWindowBand.contains(id)) return true;
  switch (id) {
    case kNewLinkedWindow:
      return true;  // a standalone window explains why it has none
    case kOpenCopyInNewWindow:
      return role_ != WindowRole::Standalone && activeView() != nullptr;
    case kMoveTabToNewWindow:
      return role_ != WindowRole::Standalone && activeView() != nullptr && workspace_ &&
             !transferRefusal(*workspace_, activeView()->viewId);
    default:
      return std::nullopt;
  }
}

// The result tells whether the id belongs here, not whether anything happened: a copy or move
// without an active view still returns true.
bool CMainFrame::dispatchLinkedCommand(std::uint16_t id) {
  if (kLinkedWindowBand.contains(id)) {
    // The band's last id is taken without activating a window; the others count from its first, so
    // first + 2 activates index 2.
    if (id != kLinkedWindowBand.last) activateLinkedWindow(id - kLinkedWindowBand.first);
    return true;
  }
  if (id == kNewLinkedWindow) {
    newLinkedWindow();
    return true;
  }
  if (id != kOpenCopyInNewWindow && id != kMoveTabToNewWindow) return false;
  if (const ViewState* active = workspace_ ? workspace_->activeView() : nullptr)
    onMoveTabCommand(id, active->viewId);
  return true;
}

void CMainFrame::newLinkedWindow() {
  if (role_ == WindowRole::Standalone) {
    setStatus(
        u"Linked windows belong to the main Varnek - this window was started separately (--new-instance, or "
        u"single instance is off)",
        true);
    return;
  }
  if (!workspace_) return;
  std::vector<std::uint32_t> tabs;
  std::vector<std::u16string> names;
  std::vector<std::u16string> staying;  // tabs the new window cannot open: only this window reads them
  std::optional<std::size_t> current;
  const ViewState* active = workspace_->activeView();
  for (const std::uint32_t paneId : workspace_->layout().paneIds()) {
    for (const std::uint32_t viewId : workspace_->layout().findPane(paneId)->pane().tabs) {
      const auto described = workspace_->describeView(viewId);
      if (!described || (described->kind != ViewKind::File && described->kind != ViewKind::EventLog)) {
        staying.push_back(workspace_->displayNameOf(viewId));
        continue;
      }
      // Taken before the push, so it is the tab's index in tabs. It stays empty when the active
      // tab is one of those that stay.
      if (active != nullptr && active->viewId == viewId) current = tabs.size();
      tabs.push_back(viewId);
      names.push_back(workspace_->displayNameOf(viewId));
    }
  }
  LinkedWindowChoice initial;
  initial.content = settings_.linked.content;
  initial.copyViewState = settings_.linked.copyViewState;
  const std::optional<LinkedWindowChoice> choice = askLinkedWindowContent(this, names, current, initial);
  // A cancelled dialog leaves the settings as they were; an accepted one is remembered even if no
  // window starts afterwards.
  if (!choice) return;
  settings_.linked.content = choice->content;
  settings_.linked.copyViewState = choice->copyViewState;
  scheduleSettingsSave();

  std::vector<std::uint32_t> handed;
  // Content 1 hands over the current tab and 2 the chosen ones, or all tabs when none was chosen.
  // With tabs {7, 9, 12} and chosen {0, 2}, handed becomes {7, 12}. Any other content, or 1
  // without a current tab, hands over nothing.
  if (choice->content == 1 && current) {
    handed.push_back(tabs[*current]);
  } else if (choice->content == 2) {
    for (const std::uint64_t index : choice->chosen)
      if (index < tabs.size()) handed.push_back(tabs[index]);
    if (choice->chosen.empty()) handed = tabs;
  }
  std::vector<LinkedSource> sources;
  std::uint64_t activeIndex = 0;
  for (const std::uint32_t viewId : handed) {
    if (sources.size() >= kMaxLinkedSources) break;
    std::optional<LinkedSource> source = linkedSourceOfView(viewId, choice->copyViewState);
    if (!source) continue;
    // Counted in sources rather than in handed, because views that give no source are skipped and
    // would shift the index. It stays 0 when the active view is not handed over.
    if (active != nullptr && active->viewId == viewId) activeIndex = sources.size();
    sources.push_back(std::move(*source));
  }
  // The note on staying tabs is added to the status text already shown, so it is written only
  // after a successful start.
  if (!spawnLinked(sources, activeIndex, choice->copyViewState, std::nullopt) || staying.empty()) return;
  std::u16string list;
  for (const std::u16string& name : staying) list += (list.empty() ? u"" : u", ") + name;
  setStatus(
      status_->statusText() + u" - " + format(u"{} stay{} here: ", list, staying.size() == 1 ? u"s" : u"") +
          u"only this window reads them (archive entries, compressed logs and metrics) - open them there "
          u"by name",
      false);
}

}  // namespace qv::app
