/*
 * Turns the exit setting and the linked windows into one decision with its text.
 */
#include "app/linkedwindows/LinkedWindowsExitChoice.h"

namespace qv::app {

LinkedWindowsExit linkedWindowsExitChoice(std::uint8_t setting, const std::vector<LinkedPeer>& windows) {
  if (windows.empty()) return {};
  LinkedWindowsExit choice;
  choice.text = describeLinkedWindows(windows);
  // Setting 1 gives 2, Close: the enum's order must match.
  if (setting <= 2) choice.decision = static_cast<LinkedExitDecision>(setting + 1);
  return choice;
}

}  // namespace qv::app
