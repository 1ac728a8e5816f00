// The commands of linked windows: File > New Linked Window, and the active tab opened as a copy in, or
// moved to, a new linked window.

#include "app/linkedwindows/LinkedWindowsComponent.h"

#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/linkedwindows/CLinkedWindowDlg.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/status/IStatusText.h"
#include "core/base/Format.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {}  // namespace

// Every entry here runs through dispatchLinkedCommand, which decides by id what happens; the
// entries differ only in the state they show in a menu.
void LinkedWindowsComponent::registerCommands(CommandTable& table) {
  const auto run = [this](std::uint16_t id) { dispatchLinkedCommand(id); };
  // The table needs a plain yes or no, so an id that linkedCommandAvailable does not know
  // (nullopt) counts as unavailable.
  const auto available = [this](std::uint16_t id) { return linkedCommandAvailable(id).value_or(false); };
  table.add(
      cmd::kNewLinkedWindow, run,
      [this](std::uint16_t) {
        return CommandItemState{newLinkedWindowEnabled(), false};
      },
      available);
  table.add(
      cmd::kOpenCopyInNewWindow, run,
      [this](std::uint16_t) {
        return CommandItemState{copyInNewWindowEnabled(), false};
      },
      available);
  // The entries exist only in the Linked Windows menu, which fills itself as it opens.
  table.add(
      kLinkedWindowBand.first, kLinkedWindowBand.last, run, [](std::uint16_t) { return CommandItemState{}; },
      available);
}

// A window started on its own has no linked windows.
bool LinkedWindowsComponent::newLinkedWindowEnabled() const {
  return host_.windowRole() != WindowRole::Standalone;
}

// The item follows the tab's document (a file or an event log); the command itself any tab.
bool LinkedWindowsComponent::copyInNewWindowEnabled() const {
  // There may be no workspace or no active tab. A tab whose document has an entry in the workspace
  // counts even when activeDocument() is null.
  const ViewState* view = active_.activeView();
  const Workspace* workspace = host_.workspace();
  const bool eventTab =
      view != nullptr && workspace != nullptr && workspace->findEntry(view->documentId) != nullptr;
  return host_.windowRole() != WindowRole::Standalone && (active_.activeDocument() != nullptr || eventTab);
}

// An empty result means the id is not one of the linked windows' commands, which is different from
// false: known, but not possible now.
std::optional<bool> LinkedWindowsComponent::linkedCommandAvailable(std::uint32_t id) const {
  if (kLinkedWindowBand.contains(id)) return true;
  switch (id) {
    case cmd::kNewLinkedWindow:
      return true;  // a standalone window explains why it has none
    case cmd::kOpenCopyInNewWindow:
      return host_.windowRole() != WindowRole::Standalone && active_.activeView() != nullptr;
    default:
      return std::nullopt;
  }
}

// The result says whether the id belongs to linked windows, not whether anything was done: the
// copy command returns true with no active tab as well.
bool LinkedWindowsComponent::dispatchLinkedCommand(std::uint16_t id) {
  if (kLinkedWindowBand.contains(id)) {
    // The offset in the band is the position in the peer list, so first + 2 shows the third peer.
    // A linked window ignores the position, as activateLinkedWindow always asks its main window
    // there. The band's last id is accepted and does nothing.
    if (id != kLinkedWindowBand.last) activateLinkedWindow(id - kLinkedWindowBand.first);
    return true;
  }
  if (id == cmd::kNewLinkedWindow) {
    newLinkedWindow();
    return true;
  }
  if (id != cmd::kOpenCopyInNewWindow) return false;
  if (const ViewState* active = host_.workspace() ? host_.workspace()->activeView() : nullptr)
    openCopyInNewWindow(active->viewId);
  return true;
}

// Sorts the tabs into those another process can open and those that stay, asks which to hand over,
// and starts the window with them. Cancelling the question changes no setting.
void LinkedWindowsComponent::newLinkedWindow() {
  if (host_.windowRole() == WindowRole::Standalone) {
    status_.setStatus(
        u"Linked windows belong to the main Varnek - this window was started separately (--new-instance, or "
        u"single instance is off)",
        true);
    return;
  }
  if (!host_.workspace()) return;
  std::vector<std::uint32_t> tabs;
  std::vector<std::u16string> names;
  std::vector<std::u16string> staying;  // tabs the new window cannot open: only this window reads them
  // A position in tabs, not a view id. It stays empty when no tab is active or the active one is
  // among those staying.
  std::optional<std::size_t> current;
  const ViewState* active = host_.workspace()->activeView();
  for (const std::uint32_t paneId : host_.workspace()->layout().paneIds()) {
    for (const std::uint32_t viewId : host_.workspace()->layout().findPane(paneId)->pane().tabs) {
      const auto described = host_.workspace()->describeView(viewId);
      if (!described || (described->kind != ViewKind::File && described->kind != ViewKind::EventLog)) {
        staying.push_back(host_.workspace()->displayNameOf(viewId));
        continue;
      }
      // Read before the push below, so it is the index this tab is about to get: with two tabs
      // collected, current becomes 2.
      if (active != nullptr && active->viewId == viewId) current = tabs.size();
      tabs.push_back(viewId);
      names.push_back(host_.workspace()->displayNameOf(viewId));
    }
  }
  LinkedWindowChoice initial;
  initial.content = settings_.settings().linked.content;
  initial.copyViewState = settings_.settings().linked.copyViewState;
  const std::optional<LinkedWindowChoice> choice =
      askLinkedWindowContent(&host_.window(), names, current, initial);
  if (!choice) return;
  // The answer becomes the next default before the window is started, so it is kept even when the
  // start fails.
  settings_.settings().linked.content = choice->content;
  settings_.settings().linked.copyViewState = choice->copyViewState;
  settings_.scheduleSettingsSave();

  std::vector<std::uint32_t> handed;
  // Content 1 hands over the current tab and 2 the chosen ones; with another value, or 1 without a
  // current tab, the window starts with no sources.
  if (choice->content == 1 && current) {
    handed.push_back(tabs[*current]);
  } else if (choice->content == 2) {
    for (const std::uint64_t index : choice->chosen)
      if (index < tabs.size()) handed.push_back(tabs[index]);
    // Ticking nothing under content 2 means all the tabs that were offered.
    if (choice->chosen.empty()) handed = tabs;
  }
  std::vector<LinkedSource> sources;
  // Counts in sources, not in handed, because a view may give no source. With A, B and C handed, A
  // giving none and C active, C arrives when sources holds one entry, so the index is 1. It stays
  // 0 when the active tab is not handed over.
  std::uint64_t activeIndex = 0;
  for (const std::uint32_t viewId : handed) {
    if (sources.size() >= kMaxLinkedSources) break;
    std::optional<LinkedSource> source = linkedSourceOfView(viewId, choice->copyViewState);
    if (!source) continue;
    if (active != nullptr && active->viewId == viewId) activeIndex = sources.size();
    sources.push_back(std::move(*source));
  }
  if (!spawnLinked(sources, activeIndex, choice->copyViewState, std::nullopt) || staying.empty()) return;
  std::u16string list;
  for (const std::u16string& name : staying) list += (list.empty() ? u"" : u", ") + name;
  // The note goes after the status text already shown, so that text is not lost. One name reads "a
  // stays here", two read "a, b stay here".
  status_.setStatus(
      peers_->statusText.statusText() + u" - " +
          format(u"{} stay{} here: ", list, staying.size() == 1 ? u"s" : u"") +
          u"only this window reads them (archive entries, compressed logs and metrics) - open them there "
          u"by name",
      false);
}

}  // namespace qv::app
