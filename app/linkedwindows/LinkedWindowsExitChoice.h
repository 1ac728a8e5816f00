#pragma once
// What exiting does with the linked windows, by the setting "general.linkedWindowsOnExit".

#include <cstdint>
#include <string>
#include <vector>

#include "ipc/handover/LinkedPeerList.h"

namespace qv::app {

enum class LinkedExitDecision : std::uint8_t { None = 0, Ask = 1, Close = 2, Leave = 3 };

struct LinkedWindowsExit {
  LinkedExitDecision decision = LinkedExitDecision::None;
  std::u16string text;  // the windows described; empty without any
};

// None without linked windows; else the setting's choice (0 ask, 1 close, 2 leave; any other value is
// None) with the windows described.
LinkedWindowsExit linkedWindowsExitChoice(std::uint8_t setting, const std::vector<LinkedPeer>& windows);

}  // namespace qv::app
