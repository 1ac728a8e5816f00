#pragma once
// The tasks of Varnek's menu entry as the settings ask for them: what a taskbar's jump list offers
// elsewhere, here the Actions= of the desktop entry (Open File..., Open Folder..., Settings).

#include <string_view>

#include "core/base/Result.h"
#include "core/settings/Settings.h"

namespace qv::app {

struct JumpListFacts {
  bool linkedWindow = false;  // only the main window keeps the desktop's state
  bool forensic = false;      // a Forensic Mode session changes nothing on this computer
  bool portable = false;      // a portable copy leaves the desktop alone unless its settings allow it
};

// Whether this window keeps the entry's tasks at all.
bool keepsJumpList(const Settings& settings, const JumpListFacts& facts);

// Offers the tasks while "shell.jumpList" is on and takes them away while it is off; does nothing where
// the window keeps no tasks. The failure, if any.
Status publishJumpList(std::u16string_view executablePath, const Settings& settings,
                       const JumpListFacts& facts);

}  // namespace qv::app
