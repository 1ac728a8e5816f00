// A component's later peers: read as handed over, and never before nor after they were let go.

#include <gtest/gtest.h>

#include "app/framehost/components/LaterPeers.h"

namespace qv::app {
namespace {

struct Counters {
  int& first;
  int& second;
};

TEST(LaterPeersDeathTest, ReadingPeersBeforeTheyWereHandedOverIsAFault) {
  const LaterPeers<Counters> peers;
  EXPECT_DEATH((void)peers->first, "");
}

TEST(LaterPeersDeathTest, ReadingPeersOnceTheyWereLetGoIsAFault) {
  int first = 1;
  int second = 2;
  LaterPeers<Counters> peers;
  peers.take({first, second});
  peers.release();
  EXPECT_DEATH((void)peers->first, "");
  EXPECT_DEATH((void)*peers, "");
}

TEST(LaterPeers, ThePeersHandedOverAreTheOnesRead) {
  int first = 1;
  int second = 2;
  LaterPeers<Counters> peers;
  peers.take({first, second});
  peers->second = 5;
  EXPECT_EQ(&peers->first, &first);
  EXPECT_EQ(second, 5);
}

}  // namespace
}  // namespace qv::app
