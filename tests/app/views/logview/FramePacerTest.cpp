#include "app/views/logview/FramePacer.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(FramePacerTest, FramesComeAtMostAnIntervalApartAndTheLastChangeIsPainted) {
  FramePacer pacer;
  EXPECT_EQ(pacer.requestFrame(1'000'000, 60), FramePacer::Answer::Pending);
  EXPECT_EQ(pacer.requestFrame(1'000'100, 60), FramePacer::Answer::Coalesced);
  pacer.framePainted(1'000'200);
  EXPECT_EQ(pacer.requestFrame(1'001'200, 60), FramePacer::Answer::Deferred);  // 1 ms after the frame
  EXPECT_EQ(pacer.deferMillis(), 10u);  // 15 ms remain: the shortest timer
  EXPECT_EQ(pacer.requestFrame(1'002'000, 60), FramePacer::Answer::Coalesced);
  EXPECT_TRUE(pacer.onTimer());
  EXPECT_TRUE(pacer.pending());
  pacer.framePainted(1'017'000);
  EXPECT_EQ(pacer.requestFrame(1'018'000, 10), FramePacer::Answer::Deferred);  // 10 frames a second
  EXPECT_EQ(pacer.deferMillis(), 91u);  // 99 ms remain, less the timer's lead
  EXPECT_EQ(pacer.interval(), 100'000);
  EXPECT_EQ(pacer.requests(), 5u);
  EXPECT_EQ(pacer.coalesced(), 2u);
  EXPECT_EQ(pacer.deferrals(), 2u);
}

}  // namespace
}  // namespace qv::app
