/*
 * Shows a message box with a single OK button, whose text is the reason, a blank line, then the
 * label and target, as in "Folder: /tmp/x".
 */
#include "app/help/ShellOpenFailure.h"

#include "ui/dialogs/MessageDlg.h"

namespace qv::app {

void showShellOpenFailure(QWidget* owner, const std::u16string& heading, const std::u16string& failure,
                          const std::u16string& label, const std::u16string& target) {
  ui::MessageDlgOptions options;
  options.title = u"Varnek";
  options.heading = heading;
  options.text = failure + u"\n\n" + label + u": " + target;
  options.icon = 2;
  options.buttons = {{ui::kIdOk, u"OK"}};
  options.defaultButton = ui::kIdOk;
  options.addCancel = false;
  ui::showMessageDlg(owner, options);
}

}  // namespace qv::app
