/*
 * Turns a choice in a field menu into a find in the active tab or a proposed alert. The wiring
 * methods give a view a callback into runFieldAction, which builds the text and passes it to
 * findInDocument or straight to the alerts peer. The find bar and the alerts come from takePeers,
 * so an action that reaches either needs that call first and must not come after releasePeers.
 */
#include "app/fieldactions/FieldActionsComponent.h"

#include "app/fieldactions/FieldCondition.h"
#include "app/fieldactions/IFieldActionsHost.h"
#include "app/fieldactions/IFieldAlerts.h"
#include "app/fieldactions/IFieldFinds.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/recordpane/CLineView.h"
#include "workspace/model/ViewState.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {

// The services are kept as references and must outlive the component; peers_ stays unfilled until
// takePeers.
FieldActionsComponent::FieldActionsComponent(const FrameServices& services, IFieldActionsHost& host)
    : host_(host), status_(services.status), active_(services.activeView), settings_(services.settings) {}

// Static, so the views can hold it as a plain function without an instance. An action not listed
// here is unavailable.
bool FieldActionsComponent::fieldActionAvailable(FieldAction action) {
  return action == FieldAction::FindValue || action == FieldAction::FindField ||
         action == FieldAction::FindFieldValue || action == FieldAction::AlertFromValue ||
         action == FieldAction::AlertFromFieldValue;
}

void FieldActionsComponent::runFieldAction(FieldAction action, const std::u16string& name,
                                           const std::u16string& value) {
  // The alert actions stop here too without a document, although showAddAlert is given only the
  // text.
  if (active_.activeDocument() == nullptr) return;
  switch (action) {
    case FieldAction::FindValue:
      // A bare value is no field condition: it is found as the literal text it is.
      return findInDocument(value, false);
    case FieldAction::FindField:
      // The field "level" becomes "level exists", searched as a field condition through the
      // default argument.
      return findInDocument(name + u" exists");
    case FieldAction::FindFieldValue:
      return findInDocument(fieldConditionText(name, value));
    case FieldAction::AlertFromValue: {
      // showAddAlert gets the address of this local, which is valid only until the call returns.
      FindSettings text;
      text.text = value;
      text.matchCase = true;
      return peers_->alerts.showAddAlert(&text);
    }
    case FieldAction::AlertFromFieldValue: {
      FindSettings text;
      text.text = fieldConditionText(name, value);
      text.structured = true;
      return peers_->alerts.showAddAlert(&text);
    }
    // Still answered here, so a call that skipped fieldActionAvailable reports to the status
    // instead of doing nothing.
    case FieldAction::FindValueInFolder:
      status_.setStatus(u"Not available in this version of Varnek", true);
      return;
  }
}

void FieldActionsComponent::findInDocument(const std::u16string& text, bool fieldQuery) {
  const ViewState* view = active_.activeView();
  // An empty value ends FindValue here, while FindFieldValue still searches, since its text is
  // then level = "".
  if (active_.activeDocument() == nullptr || view == nullptr || text.empty()) return;
  const Settings& settings = settings_.settings();
  FindSettings query;
  query.text = text;
  // Literal text is never taken as a pattern, even with the regex setting on: "a.b" finds only
  // that dot.
  query.regex = fieldQuery && settings.search.regex;
  query.matchCase = settings.search.matchCase;
  query.wrap = settings.search.wrap;
  query.structured = fieldQuery;
  peers_->finds.openAndFind(view->viewId, text, query);
}

void FieldActionsComponent::wireRecordPaneActions(CLineView& view) {
  // The callback captures this component, so the view must not run it after the component is gone.
  view.setFieldActions([this](FieldAction action, const std::u16string& name,
                              const std::u16string& value) { runFieldAction(action, name, value); },
                       &FieldActionsComponent::fieldActionAvailable);
  view.setExportService(&host_.tableExport());
}

void FieldActionsComponent::wireInspectorFieldActions(CInspectorView& view) {
  view.onFieldAction = [this](FieldAction action, const InspectorRow& row) {
    // The row's label serves as the field name, and its value is the text copyValueText gives for
    // the row.
    runFieldAction(action, row.label, CInspectorView::copyValueText(row));
  };
  view.fieldActionAvailable = &FieldActionsComponent::fieldActionAvailable;
}

void FieldActionsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.finds = peers.take<IFieldFinds>(), .alerts = peers.take<IFieldAlerts>()});
}

void FieldActionsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IFieldMenus>(*this);
}

}  // namespace qv::app
