#pragma once
// Why a tab cannot go to another window: an archive entry or a compressed log is decoded where it
// lies by the window that opened it, and a tab with no description cannot be handed over.

#include <cstdint>
#include <optional>
#include <string>

namespace qv {
class Workspace;
}

namespace qv::app {

// The status text that refuses the move, or nullopt when the tab can go.
std::optional<std::u16string> transferRefusal(const Workspace& workspace, std::uint32_t viewId);

}  // namespace qv::app
