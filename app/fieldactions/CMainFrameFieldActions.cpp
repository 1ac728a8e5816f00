// The main frame's side of the field menus: finding a field's value, its name or the pair in the
// active document, creating an alert from a field, and exporting the Record pane's fields. Finding in a
// folder needs the folder search, which this window does not have: that item is grayed.

#include "app/alerts/AlertsComponent.h"
#include "app/fieldactions/FieldCondition.h"
#include "app/findbar/FindBarComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/recordpane/CLineView.h"
#include "workspace/model/ViewState.h"

namespace qv::app {

bool CMainFrame::fieldActionAvailable(FieldAction action) {
  return action == FieldAction::FindValue || action == FieldAction::FindField ||
         action == FieldAction::FindFieldValue || action == FieldAction::AlertFromValue ||
         action == FieldAction::AlertFromFieldValue;
}

void CMainFrame::runFieldAction(FieldAction action, const std::u16string& name, const std::u16string& value) {
  if (activeDocument() == nullptr) return;
  switch (action) {
    case FieldAction::FindValue:
      // A bare value is no field condition: it is found as the literal text it is.
      return findInDocument(value, false);
    case FieldAction::FindField:
      return findInDocument(name + u" exists");
    case FieldAction::FindFieldValue:
      return findInDocument(fieldConditionText(name, value));
    case FieldAction::AlertFromValue: {
      FindSettings text;
      text.text = value;
      text.matchCase = true;
      return alerts().showAddAlert(&text);
    }
    case FieldAction::AlertFromFieldValue: {
      FindSettings text;
      text.text = fieldConditionText(name, value);
      text.structured = true;
      return alerts().showAddAlert(&text);
    }
    case FieldAction::FindValueInFolder:
      setStatus(u"Not available in this version of Varnek", true);
      return;
  }
}

void CMainFrame::findInDocument(const std::u16string& text, bool fieldQuery) {
  const ViewState* view = activeView();
  if (activeDocument() == nullptr || view == nullptr || text.empty()) return;
  FindSettings query;
  query.text = text;
  query.regex = fieldQuery && settings_.search.regex;
  query.matchCase = settings_.search.matchCase;
  query.wrap = settings_.search.wrap;
  query.structured = fieldQuery;
  findBar_->openAndFind(view->viewId, text, query);
}

void CMainFrame::wireRecordPaneActions(CLineView& view) {
  view.setFieldActions([this](FieldAction action, const std::u16string& name,
                              const std::u16string& value) { runFieldAction(action, name, value); },
                       &CMainFrame::fieldActionAvailable);
  view.setExportService(&tableExport());
}

void CMainFrame::wireInspectorFieldActions(CInspectorView& view) {
  view.onFieldAction = [this](FieldAction action, const InspectorRow& row) {
    runFieldAction(action, row.label, CInspectorView::copyValueText(row));
  };
  view.fieldActionAvailable = &CMainFrame::fieldActionAvailable;
}

}  // namespace qv::app
