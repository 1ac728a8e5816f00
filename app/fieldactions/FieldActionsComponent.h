#pragma once
// The field menus of the Record pane and the Inspector: finding a field's value, its name or the pair in
// the active document, and creating an alert from a field. Finding in a folder needs the folder search,
// which this window does not have: that item is grayed. The window makes it and hands it the views
// whose menus it serves.

#include <string>

#include "app/fieldactions/IFieldMenus.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/views/services/FieldAction.h"

namespace qv::app {

struct FrameServices;

class CInspectorView;
class CLineView;
class IActiveViewSource;
class IFieldActionsHost;
class IFieldAlerts;
class IFieldFinds;
class ISettingsSource;
class IStatusSink;

class FieldActionsComponent : public IFrameComponent, public IFieldMenus {
 public:
  FieldActionsComponent(const FrameServices& services, IFieldActionsHost& host);
  FieldActionsComponent(const FieldActionsComponent&) = delete;
  FieldActionsComponent& operator=(const FieldActionsComponent&) = delete;

  // The peers the window releases before it: the find bar a field's value is found with and the
  // alerts a new alert on it is proposed to.
  struct Peers {
    IFieldFinds& finds;
    IFieldAlerts& alerts;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The find a field menu asks for; actions this window cannot carry out are grayed in the menus.
  void runFieldAction(FieldAction action, const std::u16string& name, const std::u16string& value);
  static bool fieldActionAvailable(FieldAction action);
  void wireRecordPaneActions(CLineView& view) override;
  void wireInspectorFieldActions(CInspectorView& view) override;
  // Shows the find bar with the query and finds forward: as a field condition ("level = ERROR"), or as
  // literal text when `fieldQuery` is off.
  void findInDocument(const std::u16string& query, bool fieldQuery = true);

 private:
  IFieldActionsHost& host_;
  LaterPeers<Peers> peers_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
};

}  // namespace qv::app
