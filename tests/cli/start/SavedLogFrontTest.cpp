#include "cli/start/SavedLogFront.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/parse/CommandModes.h"
#include "cli/start/CommandsHandOver.h"
#include "eventlog/evtx/EvtxLibrary.h"
#include "support/files/SharedFixtures.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

std::optional<FrontSavedLogQuery> frontQuery(std::vector<const char*> options) {
  std::vector<const char*> argv = {"varnek", "eventlog", "query", "saved.evtx"};
  argv.insert(argv.end(), options.begin(), options.end());
  const char* const environment[] = {nullptr};
  return plainSavedLogQuery(static_cast<int>(argv.size()), argv.data(), environment);
}

// The front takes --output and --last as the full program reads them, and leaves to the full program
// every value it would refuse or that is written otherwise, so that the answer is the full program's.
TEST(SavedLogFront, OutputAndLastAreReadAsTheFullProgramReadsThem) {
  const struct {
    const char* name;
    cli::OutputFormat format;
  } named[] = {{"text", cli::OutputFormat::Text},
               {"json", cli::OutputFormat::Json},
               {"jsonl", cli::OutputFormat::Jsonl},
               {"csv", cli::OutputFormat::Csv}};
  for (const auto& [name, format] : named) {
    const auto query = frontQuery({"--output", name});
    ASSERT_TRUE(query) << name;
    EXPECT_EQ(query->output, format) << name;
  }
  // Another spelling, and a name of no format, are the full program's to answer or refuse.
  EXPECT_FALSE(frontQuery({"--output", "JSON"}));
  EXPECT_FALSE(frontQuery({"--output", "xml"}));

  const std::string most = std::to_string(cli::modes::kMaxLastCount);
  const std::string beyond = std::to_string(cli::modes::kMaxLastCount + 1);
  const auto last = frontQuery({"--last", most.c_str()});
  ASSERT_TRUE(last);
  EXPECT_EQ(last->last, cli::modes::kMaxLastCount);
  for (const char* refused : {beyond.c_str(), "0", "010", "12x", "99999999999999999999"})
    EXPECT_FALSE(frontQuery({"--last", refused})) << refused;
}

// Opens any file as a log of one record, and crashes on reading it.
EvtxLibrary crashingLibrary() {
  EvtxLibrary calls;
  calls.errorFree = [](libevtx_error_t**) {};
  calls.fileInitialize = [](libevtx_file_t** file, libevtx_error_t**) {
    static int handle;
    *file = reinterpret_cast<libevtx_file_t*>(&handle);
    return 1;
  };
  calls.fileOpen = [](libevtx_file_t*, const char*, int, libevtx_error_t**) { return 1; };
  calls.fileClose = [](libevtx_file_t*, libevtx_error_t**) { return 0; };
  calls.fileFree = [](libevtx_file_t**, libevtx_error_t**) { return 1; };
  calls.numberOfRecords = [](libevtx_file_t*, int* count, libevtx_error_t**) {
    *count = 1;
    return 1;
  };
  calls.recordByIndex = [](libevtx_file_t*, int, libevtx_record_t**, libevtx_error_t**) {
    ::raise(SIGSEGV);
    return -1;
  };
  calls.recordFree = [](libevtx_record_t**, libevtx_error_t**) { return 1; };
  calls.recordIdentifier = [](libevtx_record_t*, std::uint64_t*, libevtx_error_t**) { return -1; };
  calls.xmlStringSize = [](libevtx_record_t*, std::size_t*, libevtx_error_t**) { return -1; };
  calls.xmlString = [](libevtx_record_t*, std::uint16_t*, std::size_t, libevtx_error_t**) { return -1; };
  return calls;
}

// The front reads a small log in its own process with the library it was given: a crash there hands the
// command line, as it was given, over to the full program beside the front, which reads the log again.
TEST(SavedLogFrontDeathTest, ACrashWhileReadingHandsTheCommandOver) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const std::string log = test::sharedFixture("evtx/Security_short_selected.evtx");
  const test::TempFolder folder;
  const std::string front = folder.path("varnek");
  const std::string commands =
      folder.write("varnek-commands", "#!/bin/sh\necho \"handed over: $*\" >&2\nexit 7\n");
  ASSERT_EQ(::chmod(commands.c_str(), 0700), 0);
  std::vector<std::string> arguments = {"varnek", "eventlog", "query", log};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  const char* const environment[] = {nullptr};
  const auto query = plainSavedLogQuery(argc, argv.data(), environment);
  ASSERT_TRUE(query);
  static const EvtxLibrary crashing = crashingLibrary();
  EXPECT_EXIT(
      {
        useEvtxLibrary(crashing);
        const CommandsHandOver handOver(front, argc, argv.data());
        (void)answerSavedLogQuery(front, *query, handOver);
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(7),
      "handed over: --internal-front-start " + front + " eventlog query " + log);
}

}  // namespace
}  // namespace qv::app
