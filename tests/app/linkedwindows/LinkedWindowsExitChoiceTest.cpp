/*
 * Checks the choice made at exit from a setting and a list of windows: an empty list gives no
 * decision and no text, otherwise the setting decides.
 */
#include "app/linkedwindows/LinkedWindowsExitChoice.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(LinkedWindowsExitChoiceTest, TheSettingDecidesOnlyWhileLinkedWindowsRun) {
  EXPECT_EQ(linkedWindowsExitChoice(1, {}).decision, LinkedExitDecision::None);
  EXPECT_TRUE(linkedWindowsExitChoice(1, {}).text.empty());
  const std::vector<LinkedPeer> windows(1);
  const struct {
    std::uint8_t setting;
    LinkedExitDecision decision;
  } cases[] = {{0, LinkedExitDecision::Ask},
               {1, LinkedExitDecision::Close},
               {2, LinkedExitDecision::Leave},
               {9, LinkedExitDecision::None}};
  for (const auto& c : cases) {
    const LinkedWindowsExit choice = linkedWindowsExitChoice(c.setting, windows);
    // Cast to int because a std::uint8_t would be printed as a character.
    EXPECT_EQ(choice.decision, c.decision) << int{c.setting};
    // The text depends on the windows alone, so it is filled even for the unknown setting 9.
    EXPECT_EQ(choice.text, describeLinkedWindows(windows));
  }
}

}  // namespace
}  // namespace qv::app
