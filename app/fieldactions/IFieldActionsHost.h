#pragma once
// The window as the field menus see it: the exports the Record pane's fields go to.

namespace qv::app {

class IExportService;

class IFieldActionsHost {
 public:
  virtual ~IFieldActionsHost() = default;

  // The exports of the window's lists, attached on first use.
  virtual IExportService& tableExport() = 0;
};

}  // namespace qv::app
