/*
 * Checks the trace events that are written as JSON lines to a file. Enabling a session sets the
 * file and the level, the trace functions then add one line per call if the level admits them, and
 * disabling ends the output. A forensic session can refuse the file, and an environment variable
 * tells whether a session is wanted and at which level. Provider and forensic session are shared
 * by the whole process, so the fixture resets both.
 */
#include "core/diagnostics/TraceProvider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "core/forensic/ForensicSession.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

class TraceProviderTest : public ::testing::Test {
 protected:
  // Ends the trace before temp is destroyed, while the folder of its file still exists.
  void TearDown() override {
    disableTraceSession();
    startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  }
  TempFolder temp;
};

TEST_F(TraceProviderTest, EventsAreWrittenWithTheirFieldsInOrderOnlyWhileEnabled) {
  // Sent before a session exists, so it must not appear among the lines counted below.
  traceSearchFinished(1, 2, 3, 4, 5, 6, 7);
  ASSERT_TRUE(enableTraceSession(temp.wide("trace.jsonl"), 0));
  // Level 0 sets no limit and is held as 256, which is 255 plus one.
  EXPECT_EQ(traceProvider().levelPlusOne.load(), 256u);
  // The largest unsigned value and a negative state must come out as exact decimal numbers,
  // neither rounded nor read with the wrong sign.
  traceSearchFinished(18'446'744'073'709'551'615ull, -1, 3, 4, 5, 6, 7);
  traceSearchSlice(9, 1, 10, 11, 12, 13, 14);
  traceEvidenceSlice(15, true);
  // The quotation marks in the tool name must be escaped to keep the line valid JSON.
  traceMcpCall("find \"x\"", 100, 200, 300, false);
  disableTraceSession();
  traceEvidenceSlice(16, false);

  const std::string text = temp.read("trace.jsonl");
  const std::string head = R"("provider":"Varnek",)";
  // Stops before the stamp's value, which differs on each run.
  const std::string kinds = R"("channel":11,"level":5,"opcode":0,"keyword":0,"stamp":)";
  for (
      const char* expected : {
          R"("event":"SearchFinished",)",
          R"("Session":18446744073709551615,"State":-1,"Bytes":3,"Lines":4,"Records":5,"Matches":6,"Microseconds":7})",
          R"("Session":9,"Outcome":1,"Bytes":10,"Lines":11,"Records":12,"Matches":13,"Microseconds":14})",
          R"("Microseconds":15,"More":true})",
          R"("Tool":"find \"x\"","RequestBytes":100,"ResponseBytes":200,"Microseconds":300,"Ok":false})",
      }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_NE(text.find(head), std::string::npos);
  EXPECT_NE(text.find(kinds), std::string::npos);
  // Four calls were made while the session was enabled; the ones before and after it add no line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(text.find("\"Microseconds\":16"), std::string::npos);
}

TEST_F(TraceProviderTest, SessionBelowVerboseLevelReceivesNothing) {
  // The events have level 5, so a session of level 4 turns them off although its file was
  // accepted.
  ASSERT_TRUE(enableTraceSession(temp.wide("trace.jsonl"), 4));
  EXPECT_FALSE(traceEventsEnabled());
  traceSearchSlice(1, 0, 0, 0, 0, 0, 0);
  traceMcpCall("t", 1, 1, 1, true);
  // Enabled again without disabling first: the new level takes effect at once.
  ASSERT_TRUE(enableTraceSession(temp.wide("trace.jsonl"), 5));
  EXPECT_TRUE(traceEventsEnabled());
  traceEvidenceSlice(1, false);
  const std::string text = temp.read("trace.jsonl");
  // The single line is the one sent at level 5, and it is readable while the session is still
  // open.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST_F(TraceProviderTest, ForensicModeRefusesTheTraceFile) {
  std::filesystem::create_directories(temp.path("data"));
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide("data"), {});
  EXPECT_FALSE(enableTraceSession(temp.wide("data/trace.jsonl"), 0));
  EXPECT_FALSE(traceEventsEnabled());
  // After a refusal a trace call must not create the file either.
  traceEvidenceSlice(1, false);
  EXPECT_FALSE(std::filesystem::exists(temp.path("data/trace.jsonl")));
}

TEST(TraceRequestTest, TheVariableGivesTheLevelOfTheAskedSession) {
  // Unset and empty ask for no session. A number that fits in eight bits is the level; other text
  // gives 0, which sets no limit. So 300 gives 0 and not the wrapped 44, and "4x" is not read as
  // 4.
  const std::vector<std::pair<const char*, std::optional<std::uint8_t>>> cases{{nullptr, std::nullopt},
                                                                               {"", std::nullopt},
                                                                               {"5", 5},
                                                                               {"0", 0},
                                                                               {"all", 0},
                                                                               {"300", 0},
                                                                               {"-1", 0},
                                                                               {"4x", 0}};
  for (const auto& [value, level] : cases) {
    // A null pointer in the table stands for an unset variable, which differs from one set to an
    // empty text.
    if (value == nullptr) {
      ::unsetenv("VARNEK_TRACE");
    } else {
      ::setenv("VARNEK_TRACE", value, 1);
    }
    EXPECT_EQ(requestedTraceLevel(), level) << (value == nullptr ? "(unset)" : value);
  }
  ::unsetenv("VARNEK_TRACE");
}

}  // namespace
}  // namespace qv
