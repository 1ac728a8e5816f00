// The window's peers by interface: the one offered is the one taken, and a peer nobody offers, or two
// offer, stops the window instead of leaving a caller without it.

#include <gtest/gtest.h>

#include "app/framehost/components/PeerDirectory.h"

namespace qv::app {
namespace {

class ICounts {
 public:
  virtual ~ICounts() = default;
  virtual int count() const = 0;
};

class INames {
 public:
  virtual ~INames() = default;
  virtual const char* name() const = 0;
};

// One object offering two interfaces: each is found at its own address.
class Both final : public ICounts, public INames {
 public:
  explicit Both(int count) : count_(count) {}
  int count() const override { return count_; }
  const char* name() const override { return "both"; }

 private:
  int count_;
};

TEST(PeerDirectory, EachInterfaceIsTakenFromTheComponentThatOfferedIt) {
  Both both(7);
  PeerDirectory peers;
  peers.offer<ICounts>(both);
  peers.offer<INames>(both);
  EXPECT_EQ(&peers.take<ICounts>(), static_cast<ICounts*>(&both));
  EXPECT_EQ(peers.take<ICounts>().count(), 7);
  EXPECT_STREQ(peers.take<INames>().name(), "both");
}

TEST(PeerDirectory, AllGivesEveryOfferInTheOrderTheyJoined) {
  Both first(1);
  Both second(2);
  PeerDirectory peers;
  EXPECT_TRUE(peers.all<ICounts>().empty());
  peers.offer<ICounts>(first);
  peers.offer<ICounts>(second);
  const std::vector<ICounts*> all = peers.all<ICounts>();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->count(), 1);
  EXPECT_EQ(all[1]->count(), 2);
}

TEST(PeerDirectoryDeathTest, APeerNobodyOffersOrSeveralOfferIsAWiringFault) {
  Both first(1);
  Both second(2);
  PeerDirectory peers;
  peers.offer<INames>(first);
  EXPECT_DEATH((void)peers.take<ICounts>(), "no component offers it");
  peers.offer<ICounts>(first);
  peers.offer<ICounts>(second);
  EXPECT_DEATH((void)peers.take<ICounts>(), "several components offer it");
}

}  // namespace
}  // namespace qv::app
