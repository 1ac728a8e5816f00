#pragma once
// Opening the user Help from a window: the Help menu, F1 (the focused part's page, or a dialog's page by
// its title), the help buttons of dialogs, and the online help and website in the browser. The outcome
// of each opening is the status text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/help/IDialogHelp.h"
#include "app/help/IHelpTopics.h"

class QWidget;

namespace qv::app {

struct FrameServices;

class CommandTable;
class IActiveViewSource;
class IHelpHost;
class IHelpPanel;
class IHelpTab;
class IHelpToolPanel;
class IStatusSink;

class HelpComponent : public IFrameComponent, public IHelpTopics, public IDialogHelp {
 public:
  HelpComponent(const FrameServices& services, IHelpHost& host);
  HelpComponent(const HelpComponent&) = delete;
  HelpComponent& operator=(const HelpComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // The peers the window makes after it, whose parts and tabs name the focused part's page: every side
  // panel and kind of tab offered, and the bottom panel. They are released before it: the window has it
  // let go of them (releasePeers) before it releases any component.
  struct Peers {
    std::vector<const IHelpPanel*> panels;
    const IHelpToolPanel& toolPanel;
    std::vector<const IHelpTab*> tabs;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // Help, Keyboard Shortcuts, Online Help, Website, Forensic Mode Help and Search Help.
  void registerCommands(CommandTable& table) override;
  bool dispatchHelpCommand(std::uint16_t id);
  static bool isHelpCommand(std::uint32_t id);
  bool helpCommandAvailable(std::uint32_t id) const;

  // Opens the topic's page ("index" for an unknown topic): the local copy beside the executable, else
  // the online page.
  void openHelpTopic(std::u16string_view topic) override;
  // The online help's home (true) or the product's website (false) in the browser.
  void openWebsite(bool onlineHelp);
  // F1: a dialog of this window asks for the topic its title names, the window itself for the focused
  // part's.
  void OnHelp(const QWidget* requester) override;

 private:
  // The topic of the part of the window that has the keyboard focus.
  std::u16string contextHelpTopic() const;

  IHelpHost& host_;
  LaterPeers<Peers> peers_;
  IStatusSink& status_;
  IActiveViewSource& active_;
};

}  // namespace qv::app
