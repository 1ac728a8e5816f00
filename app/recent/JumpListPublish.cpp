/*
 * Gates the update of the menu entry's tasks: a window that keeps none gets success without a
 * change, the others hand the "shell.jumpList" switch to the desktop code.
 */
#include "app/recent/JumpListPublish.h"

#include "os/integration/DesktopEntries.h"

namespace qv::app {

bool keepsJumpList(const Settings& settings, const JumpListFacts& facts) {
  return !facts.linkedWindow && !facts.forensic && (!facts.portable || settings.shell.portableIntegration);
}

Status publishJumpList(std::u16string_view executablePath, const Settings& settings,
                       const JumpListFacts& facts) {
  if (!keepsJumpList(settings, facts)) return ok();
  return updateJumpList(executablePath, settings.shell.jumpList);
}

}  // namespace qv::app
