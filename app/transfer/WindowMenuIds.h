#pragma once

#include "app/commands/CommandIds.h"
// The ids of a tab menu's Move to Window items, one per window of the group, which the transfer
// commands read back.

namespace qv::app {

inline constexpr int kFirstWindowEntry = 57600;
inline constexpr int kMaxWindowEntries = 33;
inline constexpr int kMoveToNewWindow = cmd::kMoveTabToNewWindow;

}  // namespace qv::app
