#pragma once
// Why a tab cannot go to another window: an archive entry or a compressed log is decoded where it
// lies by the window that opened it, and a tab with no description cannot be handed over.

#include <cstdint>
#include <string>

#include "core/base/Checked.h"

namespace qv {
class Workspace;
}

namespace qv::app {

// Whether the tab can go, refused with the status text that says why not.
Checked<void> checkTabTransfer(const Workspace& workspace, std::uint32_t viewId);

}  // namespace qv::app
