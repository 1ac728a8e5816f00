#pragma once
// The role of this window's instance as answers to AI clients name it.

#include <string>

#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv::app {

// "primary" for the main window, "linked" for a linked window, else "standalone".
std::u16string instanceRoleName(WindowRole role);

}  // namespace qv::app
