#include "cli/start/SavedLogFront.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "cli/parse/CommandModes.h"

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

}  // namespace
}  // namespace qv::app
