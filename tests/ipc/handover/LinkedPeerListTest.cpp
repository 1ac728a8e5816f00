#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/instance/ProcessWatch.h"
#include "ipc/instance/WindowNumberLock.h"
#include "support/files/TempFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace qv {
namespace {

std::u16string idOf(char16_t digit) {
  return std::u16string(32, digit);
}

LinkedPeer peer(char16_t digit, std::uint32_t window, std::vector<std::u16string> sources = {}) {
  LinkedPeer made;
  made.instance = idOf(digit);
  made.window = window;
  made.sources = std::move(sources);
  return made;
}

TEST(LinkedPeerList, KeepsItsWindowsInNumberOrderAndAtMostThirtyTwo) {
  LinkedPeerList list;
  ASSERT_TRUE(list.upsert(peer(u'3', 3)));
  ASSERT_TRUE(list.upsert(peer(u'0', 0)));
  ASSERT_TRUE(list.upsert(peer(u'2', 2)));
  EXPECT_EQ(list.peers()[0].window, 0u);
  EXPECT_EQ(list.peers()[2].window, 3u);
  ASSERT_TRUE(list.upsert(peer(u'0', 4)));  // the new window's first report gives its number
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.peers().back().instance, idOf(u'0'));
  EXPECT_EQ(list.upsert(peer(u'A', 5)).error().kind, ErrorKind::InvalidArgument);

  LinkedPeerList full;
  for (std::uint32_t i = 0; i < kMaxLinkedPeers; ++i) {
    LinkedPeer next = peer(u'a', i + 2);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", i);
    next.instance = std::u16string(24, u'a') + utf8ToUtf16(hex);
    ASSERT_TRUE(full.upsert(next)) << i;
  }
  EXPECT_EQ(full.upsert(peer(u'f', 40)).error().kind, ErrorKind::LimitExceeded);
  EXPECT_TRUE(full.remove(full.peers().front().instance));
  EXPECT_TRUE(full.upsert(peer(u'f', 40)));
}

TEST(LinkedPeerList, DescribesTheGroupAndBuildsTheReport) {
  LinkedPeer six = peer(u'3', 3, {u"a", u"b", u"c", u"d", u"e", u"f"});
  six.responding = false;
  EXPECT_EQ(describeLinkedWindows({peer(u'1', 0), six}),
            u"A new window (starting) - no sources open\nWindow 3 - a, b, c, d and 2 more (not responding)");

  const IpcCommand report = buildLinkedReport(idOf(u'1'), idOf(u'2'), 4, std::u16string(600, u't'),
                                              {u"a.log", u"", u"b.log"}, 7, 99, u"x");
  EXPECT_EQ(report.kind, IpcKind::LinkedWindowReport);
  EXPECT_EQ(report.title->size(), kMaxLinkedTitle);
  EXPECT_EQ(report.paths, (std::vector<std::u16string>{u"a.log", u"b.log"}));
  EXPECT_EQ(report.activeSource, 1u);
  EXPECT_EQ(report.windowNumber, 4u);
  EXPECT_TRUE(report.nodeId.empty());
}

TEST(WindowNumberLock, EachWindowOfAGroupTakesTheLowestFreeNumber) {
  test::TempFolder folder;
  const std::u16string path = utf8ToUtf16(folder.path());
  WindowNumber first = takeLinkedWindowNumber(path, u"Varnek", idOf(u'1'));
  WindowNumber second = takeLinkedWindowNumber(path, u"Varnek", idOf(u'1'));
  const WindowNumber otherGroup = takeLinkedWindowNumber(path, u"Varnek", idOf(u'2'));
  EXPECT_EQ(first.number, 2u);
  EXPECT_EQ(second.number, 3u);
  EXPECT_EQ(otherGroup.number, 2u);
  first.lock.reset();
  EXPECT_EQ(takeLinkedWindowNumber(path, u"Varnek", idOf(u'1')).number, 2u);
}

TEST(ProcessWatch, RingsOnceWhenTheProcessEnds) {
  EXPECT_FALSE(ProcessWatch::watch(0, [] {}));
  EXPECT_FALSE(ProcessWatch::watch(static_cast<std::uint32_t>(::getpid()), [] {}));
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[1]);
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(pipeEnds[0], &byte, 1);
    ::_exit(0);
  }
  std::atomic<int> rings{0};
  auto watch = ProcessWatch::watch(static_cast<std::uint32_t>(child), [&] { ++rings; });
  ASSERT_TRUE(watch);
  EXPECT_FALSE(watch->hasEnded());
  ::close(pipeEnds[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int i = 0; i < 200 && rings.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(watch->hasEnded());
  watch.reset();
  EXPECT_EQ(rings.load(), 1);
  ::close(pipeEnds[0]);
}

}  // namespace
}  // namespace qv
