/*
 * Builds the log view's menu from a set of facts and checks which commands it offers. The first
 * test reduces each menu to its command ids and looks for single ones, so neither order nor
 * wording matters there. The second walks the actions themselves, because check state and text are
 * lost in that reduction.
 */
#include "app/views/menu/LogViewMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/views/copy/LineCopyCommands.h"

namespace qv::app {
namespace {

std::vector<int> commands(const LogViewMenuFacts& facts) {
  QMenu menu;
  buildLogViewMenu(menu, facts);
  std::vector<int> ids;
  for (const QAction* action : menu.actions()) {
    // An id of 0 counts as no command, so such an action is left out.
    if (const int id = commandOf(action)) ids.push_back(id);
  }
  return ids;
}

bool has(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(LogViewMenuTest, ItemsFollowTheSelection) {
  const auto none = commands({});
  EXPECT_FALSE(has(none, kCommandCopy));
  EXPECT_TRUE(has(none, kCommandCopyLine));
  EXPECT_TRUE(has(none, kCommandSelectLine));
  EXPECT_FALSE(has(none, kCommandCopyRecord));

  const auto oneLine = commands({true, false, true, false});
  EXPECT_TRUE(has(oneLine, kCommandCopy));
  EXPECT_TRUE(has(oneLine, kCommandCopyLine));  // "Copy Full Line"
  EXPECT_TRUE(has(oneLine, kCommandCopyRecord));
  EXPECT_FALSE(has(oneLine, kCommandExpandSelection));

  // With the second fact set too, the full-selected-lines commands appear and the single-line copy
  // and select go away.
  const auto lines = commands({true, true, false, false});
  EXPECT_TRUE(has(lines, kCommandCopyFullSelectedLines));
  EXPECT_TRUE(has(lines, kCommandCopyFullSelectedLinesNumbered));
  EXPECT_TRUE(has(lines, kCommandExpandSelection));
  EXPECT_FALSE(has(lines, kCommandCopyLine));
  EXPECT_FALSE(has(lines, kCommandSelectLine));
}

TEST(LogViewMenuTest, WordWrapIsCheckedWhenTheViewWraps) {
  QMenu menu;
  buildLogViewMenu(menu, {false, false, false, true});
  for (const QAction* action : menu.actions()) {
    if (commandOf(action) == kCommandWordWrap) {
      EXPECT_TRUE(action->isChecked());
      EXPECT_EQ(action->text(), QStringLiteral("Word &Wrap\tAlt+Z"));  // with its shortcut
    }
  }
}

}  // namespace
}  // namespace qv::app
