/*
 * Turns a wish for help into one topic name and opens that topic's page in the browser. Menu
 * commands name a fixed topic or ask for the one that fits the keyboard focus, while a dialog's
 * request is settled by the window it comes from. The paths that name a topic end in
 * openHelpTopic, which tries the local pages before the online one and reports the outcome as
 * status text. The topic by focus depends on peers that arrive later through takePeers, so it can
 * be asked for only while they are held.
 */
#include "app/help/HelpComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <QApplication>
#include <QWidget>

#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IHelpTopicWindow.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/help/HelpTopicForTitle.h"
#include "app/help/IHelpHost.h"
#include "app/help/IHelpPanel.h"
#include "app/help/IHelpTab.h"
#include "app/help/IHelpToolPanel.h"
#include "core/base/Format.h"
#include "core/help/HelpTopics.h"
#include "core/help/ProductWebAddress.h"
#include "core/log/AppLog.h"
#include "core/system/FileFacts.h"
#include "os/integration/ShellOpen.h"
#include "ui/base/QtText.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

using cmd::kForensicModeHelp;
using cmd::kKeyboardShortcutsHelp;
// The ids registered with the command table. A new one also needs its case in dispatchHelpCommand
// and its place in isHelpCommand; without the latter helpCommandAvailable would turn it down.
constexpr CommandId kHelpCommandIds[] = {cmd::kHelp,    kKeyboardShortcutsHelp, cmd::kOnlineHelp,
                                         cmd::kWebsite, kForensicModeHelp,      cmd::kHelpSearchTopic};

// The part itself is compared separately because isAncestorOf is false for the widget itself. A
// null on either side means no focus here, so callers may pass a panel that does not exist.
bool holdsFocus(const QWidget* part, const QWidget* focus) {
  return part != nullptr && focus != nullptr && (part == focus || part->isAncestorOf(focus));
}

// Maps the key of the bottom panel's current view to a topic. Keys without a page of their own,
// and unknown ones, lead to the page about the panel.
std::u16string_view toolViewTopic(std::u16string_view key) {
  if (key == u"alerts" || key == u"incidents") return u"alerts-and-monitoring";
  if (key == u"evidence") return u"saving-evidence";
  if (key == u"metrics") return u"metrics";
  if (key == u"search" || key == u"advanced") return u"search";
  return u"bottom-panel";
}

}  // namespace

HelpComponent::HelpComponent(const FrameServices& services, IHelpHost& host)
    : host_(host), status_(services.status), active_(services.activeView) {}

// The item state and the last callback ask the same helpCommandAvailable, so the menu and the keys
// agree on whether a command can run.
void HelpComponent::registerCommands(CommandTable& table) {
  for (const CommandId id : kHelpCommandIds)
    table.add(
        static_cast<std::uint16_t>(id), [this](std::uint16_t command) { dispatchHelpCommand(command); },
        [this](std::uint16_t command) {
          return CommandItemState{helpCommandAvailable(command), false};
        },
        [this](std::uint16_t command) { return helpCommandAvailable(command); });
}

bool HelpComponent::isHelpCommand(std::uint32_t id) {
  return id == cmd::kHelp || id == kKeyboardShortcutsHelp || id == cmd::kOnlineHelp || id == cmd::kWebsite ||
         id == kForensicModeHelp || id == cmd::kHelpSearchTopic;
}

// The two web commands depend on an address being present; other help commands are available at
// all times, and foreign ids never.
bool HelpComponent::helpCommandAvailable(std::uint32_t id) const {
  // Without an address in the build there is nothing to open in the browser.
  if (id == cmd::kOnlineHelp) return !productWebAddress(kOnlineHelpAddress).empty();
  if (id == cmd::kWebsite) return !productWebAddress(kHomeAddress).empty();
  return isHelpCommand(id);
}

bool HelpComponent::dispatchHelpCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kHelp:
      // Only this command depends on context: the topic comes from the focus at the moment of the
      // call.
      openHelpTopic(contextHelpTopic());
      return true;
    case kKeyboardShortcutsHelp:
      openHelpTopic(u"keyboard-shortcuts");
      return true;
    case kForensicModeHelp:
      openHelpTopic(u"forensic-mode");
      return true;
    case cmd::kHelpSearchTopic:
      openHelpTopic(u"search");
      return true;
    case cmd::kOnlineHelp:
    case cmd::kWebsite:
      openWebsite(id == cmd::kOnlineHelp);
      return true;
    default:
      return false;
  }
}

// The first candidate path that exists decides. Later ones and the online page are tried only when
// a path is absent.
void HelpComponent::openHelpTopic(std::u16string_view topic) {
  const std::u16string_view page = isKnownHelpTopic(topic) ? topic : u"index";
  for (const std::u16string& path : helpFileCandidates(host_.executableFolder(), page)) {
    if (!sys::factsOfPath(path, true, "help page")) continue;
    // A page that is there but does not open is reported as it is; the online copy is no remedy.
    if (const Checked<void> opened = shellOpen(path); !opened)
      return status_.setStatus(format(u"Varnek Help could not be opened: {} ({})", opened.problem(), path),
                               true);
    return status_.setStatus(u"Varnek Help opened in your browser.", false);
  }
  const std::u16string address = onlineHelpAddress(productWebAddress(kOnlineHelpAddress), page);
  // An empty address becomes a Refusal, so shellOpen is not called with nothing to open and the
  // case shares the failure text below.
  const Checked<void> opened = address.empty()
                                   ? Checked<void>(Refusal{u"this build names no online Help address"})
                                   : shellOpen(address);
  if (opened)
    return status_.setStatus(u"Varnek Help is not beside varnek - the online Help opened in your browser.",
                             false);
  status_.setStatus(format(u"Varnek Help could not be opened: {} ({})", opened.problem(), address), true);
  logToOutput(LogCategory::Application,
              u"Varnek Help: no help folder beside varnek and the online Help did not open", address);
}

void HelpComponent::openWebsite(bool onlineHelp) {
  const std::u16string_view name = onlineHelp ? u"The online Varnek Help" : u"The Varnek website";
  const int which = onlineHelp ? kOnlineHelpAddress : kHomeAddress;
  const std::u16string address = productWebAddress(which);
  // Opens by the number of the address; the text fetched above serves only the messages and the
  // log.
  const Checked<void> opened = openWebAddress(which);
  if (opened) return status_.setStatus(format(u"{} opened in your browser ({}).", name, address), false);
  status_.setStatus(format(u"{} could not be opened: {} ({})", name, opened.problem(), address), true);
  logToOutput(LogCategory::Application, format(u"{} could not be opened", name), address);
}

// Goes from the most specific place to the least: side panels, the bottom panel, the kind of the
// active tab, then the page on viewing logs. With the focus in the bottom panel on the key
// "advanced", the result is "search", whatever tab is active.
std::u16string HelpComponent::contextHelpTopic() const {
  const QWidget* focus = QApplication::focusWidget();
  for (const IHelpPanel* panel : peers_->panels)
    if (holdsFocus(panel->helpPanel(), focus)) return std::u16string(panel->helpPanelTopic());
  // holdsFocus is false for a null panel, which is what makes reading currentKey in the next line
  // possible.
  if (const CToolPanel* panel = peers_->toolPanel.helpToolPanel(); holdsFocus(panel, focus))
    return std::u16string(toolViewTopic(panel->currentKey()));
  const ViewState* view = active_.activeView();
  // Without a focused panel and without a tab there is no context, so the index page is used.
  if (view == nullptr) return u"index";
  for (const IHelpTab* tab : peers_->tabs)
    if (tab->showsActiveTab()) return std::u16string(tab->helpTabTopic());
  return u"viewing-logs";
}

void HelpComponent::OnHelp(const QWidget* requester) {
  // A null requester leaves top null, and both window checks below are then passed over in favour
  // of the focused part.
  const QWidget* top = requester != nullptr ? requester->window() : nullptr;
  // A window such as the settings window names the page of what it shows.
  if (const auto* window = dynamic_cast<const IHelpTopicWindow*>(top))
    return openHelpTopic(window->helpTopic());
  // Any other window is known only by its title. The main window is left out because its page
  // depends on the focus, not on its title.
  if (top != nullptr && top != &host_.window())
    return openHelpTopic(helpTopicForWindowTitle(ui::fromQString(top->windowTitle())));
  openHelpTopic(contextHelpTopic());
}

void HelpComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IHelpTopics>(*this);
  peers.offer<IDialogHelp>(*this);
}

// Collects plain pointers and owns none of them, which is why releasePeers must run before the
// peers are destroyed.
void HelpComponent::takePeers(const PeerDirectory& peers) {
  std::vector<const IHelpPanel*> panels;
  for (const IHelpPanel* panel : peers.all<IHelpPanel>()) panels.push_back(panel);
  std::vector<const IHelpTab*> tabs;
  for (const IHelpTab* tab : peers.all<IHelpTab>()) tabs.push_back(tab);
  // Peers holds a reference, so it cannot be filled step by step; the lists are built first and
  // everything is handed over at once.
  peers_.take(
      {.panels = std::move(panels), .toolPanel = peers.take<IHelpToolPanel>(), .tabs = std::move(tabs)});
}

}  // namespace qv::app
