#pragma once
// The format menu of a window: its commands (View As, the custom formats, the favourites, the reports,
// and the entries that open the studio or write folder configuration), the menu shown outside the menu
// bar, the Record pane's Format button, and what follows when a document's format changed.

#include <cstdint>
#include <memory>
#include <string>

#include "app/formats/IDocumentFormats.h"
#include "app/formats/IFavoriteFormats.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/IOwnMenus.h"
#include "app/status/IFormatMenu.h"

class QMenu;
class QPoint;

namespace qv::app {

struct FrameServices;

class CommandTable;
class FormatCommands;
class IActiveViewSource;
class IFormatCommandHost;
class IFolderFormatRules;
class IFormatStudio;
class IFormatsHost;
class IInspectorRefresh;
class IRecordPaneView;
class IProblemsList;
class ISettingsSource;
class IStatusSink;
class IStatusStrip;

class FormatsComponent : public IFrameComponent,
                         public IDocumentFormats,
                         public IFavoriteFormats,
                         public IFormatMenu,
                         public IOwnMenus {
 public:
  FormatsComponent(const FrameServices& services, IFormatsHost& host, IProblemsList& problems);
  ~FormatsComponent();
  FormatsComponent(const FormatsComponent&) = delete;

  // The peers the window makes after it: the Format Studio the format menus open.
  struct Peers {
    IFormatStudio& studio;
    IFolderFormatRules& folderRules;
    IInspectorRefresh& inspector;
    const IRecordPaneView& recordPane;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }
  FormatsComponent& operator=(const FormatsComponent&) = delete;
  // The peers' interfaces it implements: IFormatMenu, IDocumentFormats, IFavoriteFormats and IOwnMenus.
  void offerPeers(PeerDirectory& peers) override;

  // Every id FormatCommands carries out; each stays available while its item is grayed, since the
  // command itself says why it does nothing.
  void registerCommands(CommandTable& table) override;
  // A new format.customPattern reaches the open documents read as the pattern format; the views of
  // every document follow a reload of the custom formats.
  void subscribe(FrameEvents& events) override;
  // The format commands are made with the window's services; they do nothing before.
  void servicesStarted() override;
  bool favoriteFormatsEditable() const override { return formatCommands_ != nullptr; }
  void manageFavoriteFormats() override;
  // A menu that is about to open: the format submenus are filled again from the current entries; their
  // items then take their state from the window's rules.
  bool fillOwnMenu(QMenu& popup) override;

  // Every view of the document, the Problems entries of the formats and, when it is the active one, the
  // status strip and its refresh.
  void documentFormatChanged(std::uint32_t documentId) override;
  // The format menu at a screen point (the Record pane's Format button, the status strip's format
  // field, the Inspector's Format row); the choice is dispatched.
  void showFormatMenu(QPoint screen) override;
  void describeRecordSource() override;

 private:
  class CommandHost;

  // The open documents read as the pattern format read with `pattern` from now on.
  void customPatternChanged(const std::u16string& pattern);

  IFormatsHost& host_;
  IProblemsList& problems_;
  LaterPeers<Peers> peers_;
  IStatusStrip& strip_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  // The format commands use the host until they are released, so the host is declared first.
  std::unique_ptr<IFormatCommandHost> formatHost_;
  std::unique_ptr<FormatCommands> formatCommands_;
};

}  // namespace qv::app
