#pragma once
// The field menus as the panes that show records use them: each pane hands over its view once it is
// made, and the view's field menus then find, filter and make alerts through the field actions.

namespace qv::app {

class CInspectorView;
class CLineView;

class IFieldMenus {
 public:
  virtual ~IFieldMenus() = default;

  // The Record pane's field actions and its export; the Inspector's record-field menu runs the same.
  virtual void wireRecordPaneActions(CLineView& view) = 0;
  virtual void wireInspectorFieldActions(CInspectorView& view) = 0;
};

}  // namespace qv::app
