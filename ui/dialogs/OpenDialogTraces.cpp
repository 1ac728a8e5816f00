#include "ui/dialogs/OpenDialogTraces.h"

#include <atomic>

#include "core/forensic/ForensicSession.h"
#include "ui/base/RootOwnerCommand.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv {
namespace {

constexpr int kIdUseDialog = 1001;
constexpr int kIdForensicHelp = 100;
// The main window's Help > Forensic Mode.
constexpr int kForensicModeHelpCommand = 40878;

std::atomic<bool>& doNotAskAgain() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace

bool warnOpenDialogTraces(QWidget* owner) {
  if (!forensicSession().active || doNotAskAgain().load()) return true;
  ui::MessageDlgOptions options;
  options.title = u"Forensic Mode - Open Dialog";
  options.heading = u"The Open dialog leaves traces on this computer.";
  options.text =
      u"The desktop's file dialogs - not Varnek - may record the folders they show and the files chosen "
      u"in this user's settings and recent items. Varnek asks them not to add to Recent items, but it "
      u"cannot stop every desktop from doing that.\n\nWithout the dialog: name the files on the command "
      u"line (the launch command), or drop them onto Varnek's window.";
  options.icon = 2;
  options.buttons = {{kIdUseDialog, u"&Use the Open Dialog"}, {kIdForensicHelp, u"Forensic Mode &Help"}};
  options.defaultButton = ui::kIdCancel;
  options.checkboxText = u"&Do not ask again in this session";
  const ui::MessageDlgResult result = ui::showMessageDlg(owner, options);
  if (result.button == kIdForensicHelp) ui::postCommandToRootOwner(owner, kForensicModeHelpCommand);
  if (result.button != kIdUseDialog) return false;
  if (result.ticked) doNotAskAgain().store(true);
  return true;
}

void resetOpenDialogTracesAnswer() {
  doNotAskAgain().store(false);
}

}  // namespace qv
