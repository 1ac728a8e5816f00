// The Explorer's history stacks and the folder-path helpers of its navigation.

#include <gtest/gtest.h>

#include "workspace/explorer/NavigationHistory.h"

namespace qv {
namespace {

TEST(NavigationHistoryTest, BackAndForwardMirrorEachOtherAndBackKeepsFifty) {
  NavigationHistory history;
  EXPECT_FALSE(history.back(u"/a"));
  history.leave(u"/a");
  history.leave(u"/b");
  // The argument is the folder being left: back pops /b and puts /c on the forward stack, and
  // forward(/b) undoes exactly that, so the back stack is /a, /b again.
  EXPECT_EQ(history.back(u"/c"), u"/b");
  EXPECT_EQ(history.forwardStack(), (std::vector<std::u16string>{u"/c"}));
  EXPECT_EQ(history.forward(u"/b"), u"/c");
  EXPECT_EQ(history.backStack(), (std::vector<std::u16string>{u"/a", u"/b"}));
  history.back(u"/c");
  history.leave(u"/b");  // a new way clears the forward stack
  EXPECT_TRUE(history.forwardStack().empty());

  // With /a and /b already there, 62 entries go in. The size stops at the limit and the newest, A
  // + 59, is still on top.
  for (int i = 0; i < 60; ++i) history.leave(u"/f" + std::u16string(1, char16_t(u'A' + i)));
  EXPECT_EQ(history.backStack().size(), NavigationHistory::kMaxBack);
  EXPECT_EQ(history.backStack().back(), u"/f" + std::u16string(1, char16_t(u'A' + 59)));
}

TEST(NavigationHistoryTest, FolderChainsParentsAndLeafNames) {
  // The trailing slash adds no empty last link.
  EXPECT_EQ(folderChain(u"/var/log/"), (std::vector<std::u16string>{u"/", u"/var", u"/var/log"}));
  EXPECT_EQ(folderChain(u"/"), (std::vector<std::u16string>{u"/"}));
  EXPECT_EQ(parentFolderOf(u"/var"), u"/");
  EXPECT_EQ(parentFolderOf(u"/var/log"), u"/var");
  // The root ends the chain: it has no parent and is its own leaf name.
  EXPECT_FALSE(parentFolderOf(u"/"));
  EXPECT_EQ(folderLeafName(u"/var/log/"), u"log");
  EXPECT_EQ(folderLeafName(u"/"), u"/");
}

}  // namespace
}  // namespace qv
