/*
 * Exercises the diagnostics log of the process and the clock helpers behind its time marks.
 * Opening a file makes it the target of later lines and marks, replacing the one before, and lines
 * written while none is open are dropped. The forensic session can refuse the file. Both the open
 * file and the session outlive a test, so the fixture resets them after each one.
 */
#include "core/diagnostics/DiagnosticsFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/diagnostics/PerfClock.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

class DiagnosticsFileTest : public ::testing::Test {
 protected:
  // Runs before temp is destroyed, so the log is closed while its folder still exists.
  void TearDown() override {
    closeDiagnosticsFile();
    startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  }
  TempFolder temp;
};

TEST(PerfMarkTextTest, RightAlignsMillisecondsInEightCharacters) {
  // 1234.56 rounds to 1234.6, which is six characters, so two spaces fill the field of eight.
  EXPECT_EQ(toUtf8(perfMarkText(1234.56, u"startup: begin")), "perf:   1234.6 ms  startup: begin");
  EXPECT_EQ(toUtf8(perfMarkText(0.04, u"  paint: begin")), "perf:      0.0 ms    paint: begin");
  // A number wider than the field is written whole and pushes the text to the right.
  EXPECT_EQ(toUtf8(perfMarkText(123456789.0, u"x")), "perf: 123456789.0 ms  x");
}

TEST(PerfClockTest, MicrosOfLongIntervalsDoNotOverflow) {
  constexpr std::int64_t kFrequency = 1'000'000'000;
  EXPECT_EQ(perfCounterMicros(1'500, kFrequency), 1u);
  // 2,000,000,123,456 ns are 2,000,000,123 whole microseconds; the remaining 456 ns are cut off.
  EXPECT_EQ(perfCounterMicros(2'000'000'123'456, kFrequency), 2'000'000'123u);
  // 200 years of nanoseconds: d * 1,000,000 would overflow 64 bits.
  const std::int64_t years200 = 200LL * 365 * 24 * 3600 * kFrequency;
  // The interval itself, about 6.3e18, still fits in 64 bits. At this frequency a microsecond is
  // 1,000 ticks, so a plain division gives the expected value without the large product.
  EXPECT_EQ(perfCounterMicros(years200, kFrequency), static_cast<std::uint64_t>(years200 / 1000));
  // A negative interval gives 0, not a huge unsigned number.
  EXPECT_EQ(perfCounterMicros(-5, kFrequency), 0u);
  EXPECT_GE(qpcMicrosSince(perfCounterNow()), 0u);
}

// The start handed over by the command a window process replaced: only a time of this machine's past.
TEST(PerfClockTest, AdoptsOnlyAStartOfThePast) {
  const std::int64_t now = steadyNowNs();
  EXPECT_FALSE(adoptProcessStartTime(0));
  EXPECT_FALSE(adoptProcessStartTime(-1));
  EXPECT_FALSE(adoptProcessStartTime(now + 60 * kNanosPerSecond));
  // The clock never runs backwards, so a time read just before is no longer in the future when it
  // is checked.
  EXPECT_TRUE(adoptProcessStartTime(now));
}

TEST_F(DiagnosticsFileTest, MarksReachTheFileOnlyWhileItIsOpen) {
  writeDiagnosticLine(u"before");
  ASSERT_TRUE(openDiagnosticsFile(temp.wide("perf.log")));
  EXPECT_TRUE(diagnosticsFileOpen());
  writeDiagnosticLine(u"line é");
  perfMark(u"first file painted");
  closeDiagnosticsFile();
  EXPECT_FALSE(diagnosticsFileOpen());
  writeDiagnosticLine(u"after");

  const std::string text = temp.read("perf.log");
  EXPECT_EQ(text.find("before"), std::string::npos);
  EXPECT_EQ(text.find("after"), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this demands that the file
  // begins with the line, in UTF-8, followed directly by the mark.
  EXPECT_EQ(text.rfind("line \xC3\xA9\nperf: ", 0), 0u) << text;
  EXPECT_NE(text.find(" ms  first file painted\n"), std::string::npos) << text;
}

TEST_F(DiagnosticsFileTest, OpeningAgainAppendsAndReplacesTheHandle) {
  temp.write("a.log", "old\n");
  ASSERT_TRUE(openDiagnosticsFile(temp.wide("a.log")));
  writeDiagnosticLine(u"one");
  ASSERT_TRUE(openDiagnosticsFile(temp.wide("b.log")));
  writeDiagnosticLine(u"two");
  // Both files are read while the second is still open, so a line must reach its file without
  // waiting for a close.
  EXPECT_EQ(temp.read("a.log"), "old\none\n");
  EXPECT_EQ(temp.read("b.log"), "two\n");
}

TEST_F(DiagnosticsFileTest, FailedOpenLeavesNoFileAndDropsTheOldHandle) {
  ASSERT_TRUE(openDiagnosticsFile(temp.wide("a.log")));
  // The folder is missing and is not created. The earlier log is given up as well, so later lines
  // do not go on into a.log.
  EXPECT_FALSE(openDiagnosticsFile(temp.wide("missing/b.log")));
  EXPECT_FALSE(diagnosticsFileOpen());
  EXPECT_FALSE(std::filesystem::exists(temp.path("missing/b.log")));
}

TEST_F(DiagnosticsFileTest, ForensicModeDecidesWhetherTheFileMayExist) {
  std::filesystem::create_directories(temp.path("data"));
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide("data"), {});
  // One path lies inside the data folder and one outside it; memory-only mode refuses both.
  for (const char* name : {"data/perf.log", "elsewhere.log"}) {
    auto opened = openDiagnosticsFile(temp.wide(name));
    ASSERT_FALSE(opened) << name;
    EXPECT_FALSE(diagnosticsFileOpen());
    EXPECT_FALSE(std::filesystem::exists(temp.path(name))) << name;
  }
  // Each of the two refused openings is counted once by the session.
  EXPECT_EQ(forensicWriteSnapshot().total, 2u);
}

}  // namespace
}  // namespace qv
