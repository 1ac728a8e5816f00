/*
 * Checks how a recorded trace buffer becomes a CSV file. Events go into a LiveTraceBuffer whose
 * variable is also the path of the file, and writeLiveTrace() then stops the recording and writes
 * two heading lines and one line per stored event. A full buffer, an empty one, one that is off
 * and a path that cannot be created are covered too.
 */
#include "cli/trace/LiveTraceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Counts line ends, so a last line without one would not be counted.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(LiveTraceFile, WritesTheHeaderAndOneLinePerEvent) {
  test::TempFolder folder;
  LiveTraceBuffer buffer(folder.path("trace.csv"));
  buffer.record(18, 65535, 42);
  buffer.record(99, 7, 0);
  writeLiveTrace(buffer);
  const std::string text = folder.read("trace.csv");
  // Frequency, cycles and ticks differ from run to run, so only their shape is matched. Kind 18 is
  // written by name, and 99, which has none, as a question mark.
  const std::regex expected(
      "# frequency=[0-9]+ cycles=[0-9]+\nticks,event,a,b\n[0-9]+,dispatch,65535,42\n[0-9]+,\\?,7,0\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;

  // Recording stopped with the write, and a second write leaves the file alone.
  EXPECT_FALSE(buffer.enabled());
  buffer.record(1, 1, 1);
  EXPECT_EQ(buffer.count(), 2);
  std::filesystem::remove(folder.path("trace.csv"));
  writeLiveTrace(buffer);
  EXPECT_FALSE(std::filesystem::exists(folder.path("trace.csv")));
}

TEST(LiveTraceFile, AnEmptyTraceHasTheHeaderOnly) {
  test::TempFolder folder;
  LiveTraceBuffer buffer(folder.path("empty.csv"));
  writeLiveTrace(buffer);
  const std::string text = folder.read("empty.csv");
  EXPECT_EQ(lineCount(text), 2u);
  EXPECT_TRUE(text.ends_with("\nticks,event,a,b\n")) << text;
}

TEST(LiveTraceFile, WritesNoMoreEventsThanTheBufferHolds) {
  test::TempFolder folder;
  LiveTraceBuffer buffer(folder.path("full.csv"));
  // Runs one past the capacity. The count includes the dropped event, but the file has only the
  // stored ones, plus the two heading lines.
  for (std::size_t i = 0; i <= kLiveTraceEvents; ++i) buffer.record(0, i, 0);
  ASSERT_EQ(buffer.count(), static_cast<std::int64_t>(kLiveTraceEvents) + 1);
  writeLiveTrace(buffer);
  EXPECT_EQ(lineCount(folder.read("full.csv")), kLiveTraceEvents + 2);
}

TEST(LiveTraceFile, SkipsAPathThatCannotBeCreatedAndATraceThatIsOff) {
  test::TempFolder folder;
  LiveTraceBuffer unwritable(folder.path("no/such/folder/trace.csv"));
  unwritable.record(3, 1, 2);
  writeLiveTrace(unwritable);
  EXPECT_FALSE(std::filesystem::exists(folder.path("no")));

  LiveTraceBuffer off(std::nullopt);
  writeLiveTrace(off);  // nothing to write to, nothing written
  EXPECT_FALSE(off.enabled());
}

TEST(LiveTraceFile, NamesEveryKind) {
  EXPECT_EQ(liveTraceEventName(0), "poll");
  EXPECT_EQ(liveTraceEventName(13), "line");
  // The names end at 22, so a kind added after it moves this boundary.
  EXPECT_EQ(liveTraceEventName(22), "spresent");
  EXPECT_EQ(liveTraceEventName(23), "?");
}

TEST(LiveTraceFile, ThreadCyclesGrowWithWork) {
  const std::int64_t before = currentThreadCycles();
  // Being volatile keeps the compiler from removing the loop, which would leave no work to
  // measure.
  volatile std::uint64_t sink = 0;
  for (std::uint64_t i = 0; i < 10'000'000; ++i) sink = sink + i;
  EXPECT_GT(currentThreadCycles(), before);
}

}  // namespace
}  // namespace qv
