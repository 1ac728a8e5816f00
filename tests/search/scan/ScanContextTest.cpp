/*
 * Checks the two limits a scan consults while it works: a stop flag owned by someone else and a
 * countdown of result slots.
 */
#include "search/scan/ScanContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qv::scan {
namespace {

TEST(ScanContextTest, StopIsRequestedOnlyThroughASetFlag) {
  ScanContext context;
  EXPECT_FALSE(context.stopRequested());
  std::atomic<bool> flag{false};
  context.stopFlag = &flag;
  EXPECT_FALSE(context.stopRequested());
  // The owner sets it from its own thread while the scan's worker looks.
  std::thread owner([&] { flag.store(true); });
  // Joining first guarantees that the store is visible to the check below.
  owner.join();
  EXPECT_TRUE(context.stopRequested());
}

TEST(ScanContextTest, ResultSlotsRunOutAndThenOnlyCount) {
  ScanContext context;
  context.resultAllowance = 2;
  EXPECT_TRUE(context.takeResultSlot());
  EXPECT_TRUE(context.takeResultSlot());
  EXPECT_FALSE(context.resultsDropped);
  // The drop is recorded at the first refused take, not when the allowance reaches 0.
  EXPECT_FALSE(context.takeResultSlot());
  EXPECT_TRUE(context.resultsDropped);
  EXPECT_EQ(context.resultAllowance, 0u);
}

}  // namespace
}  // namespace qv::scan
