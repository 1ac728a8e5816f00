#pragma once
// F1 in a dialog of the window, or in a window of its own, as the window's key filter hands it on: the
// page that window names, else the one its title names.

class QWidget;

namespace qv::app {

class IDialogHelp {
 public:
  virtual ~IDialogHelp() = default;

  // `requester` is the widget that had the focus; the main window itself asks for its focused part's page.
  virtual void OnHelp(const QWidget* requester) = 0;
};

}  // namespace qv::app
