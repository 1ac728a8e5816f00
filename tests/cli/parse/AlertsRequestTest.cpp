/*
 * Parses alerts command lines and compares what comes back, either a refusal as exact text or the
 * fields of the built request. Both tests go through one helper, which folds the two outcomes into
 * a variant, so a test first asks which alternative it holds and then reads it. The refusal table
 * fixes the wording as well as the decision, so a changed message fails here too.
 */
#include <gtest/gtest.h>

#include "cli/parse/Handlers.h"
#include "cli/support/CliTestSupport.h"
#include "cli/support/CommandFixture.h"

namespace qv {
namespace {

// The alerts request of a command line, or the message of its refusal.
std::variant<cli::AlertsRequest, std::string> alertsRequest(const std::vector<std::string>& arguments) {
  // The error is looked for first, since std::get throws std::bad_variant_access when the variant
  // holds something else. A line parsed as another command's request throws the same way and fails
  // the test.
  auto result = test::parse(arguments);
  if (auto* error = std::get_if<cli::CliError>(&result)) return "refused: " + utf16ToUtf8(error->message);
  return std::get<cli::AlertsRequest>(std::get<cli::ParsedCommandLine>(result).request);
}

TEST(AlertsRequestOptions, RefusesWhatTheCommandLineCannotMeanWithTheReason) {
  struct Case {
    std::vector<std::string> arguments;
    std::string answer;
  };
  // Some rows also tell which check speaks first. "GT" in capitals is a known operator, so only
  // its missing value is refused, while "like" also lacks a value and is refused as unknown. "8d"
  // is over the bound and "30" has no unit, yet both get the same text. The first id to open has
  // 17 hex digits, one too many.
  const Case cases[] = {
      {{"alerts", "add", "--text", "x"}, "refused: alerts add needs --file <path> (the monitored file)"},
      {{"alerts", "add", "--file", "a.log"},
       "refused: alerts add needs --text <pattern> or --field <name> --operator <op> --value <v>"},
      {{"alerts", "add", "--file", "a.log", "--text", "x", "--value", "y"},
       "refused: --operator and --value need --field"},
      {{"alerts", "add", "--file", "a.log", "--text", "x", "--field", "f"},
       "refused: use either --text or --field/--operator/--value"},
      {{"alerts", "add", "--file", "a.log", "--field", "level", "--operator", "GT"},
       "refused: --operator needs --value"},
      {{"alerts", "add", "--file", "a.log", "--field", "level", "--operator", "like"},
       "refused: unknown operator 'like' (eq, ne, contains, starts-with, ends-with, gt, ge, lt, le, exists)"},
      {{"alerts", "add", "--file", "a.log", "--field", "level", "--regex"},
       "refused: --regex applies to --text (field conditions use --operator)"},
      {{"alerts", "add", "--file", "a.log", "--text", "x", "--throttle", "8d"},
       "refused: --throttle expects a duration up to 7d such as 30s or 5m, got '8d'"},
      {{"alerts", "add", "--file", "a.log", "--text", "x", "--throttle", "30"},
       "refused: --throttle expects a duration up to 7d such as 30s or 5m, got '30'"},
      {{"alerts", "history", "--since", "yesterday"},
       "refused: --since expects a duration (24h) or a time (2026-10-03, 2026-10-03T10:00:00Z), got "
       "'yesterday'"},
      {{"alerts", "history", "--until", "soon"},
       "refused: --until expects a duration (24h) or a time (2026-10-03, 2026-10-03T10:00:00Z), got 'soon'"},
      {{"alerts", "history", "--limit", "0"}, "refused: --limit expects a number from 1 to 1000000, got '0'"},
      {{"alerts", "open", "0123456789abcdef0"},
       "refused: '0123456789abcdef0' is not an alert event id (16 hex digits, see \"varnek alerts "
       "history\")"},
      {{"alerts", "open", "xyz"},
       "refused: 'xyz' is not an alert event id (16 hex digits, see \"varnek alerts history\")"},
  };
  for (const Case& c : cases) {
    const auto result = alertsRequest(c.arguments);
    // The assertion ends the test here, because the get on the next line would throw for a line
    // that was accepted.
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << test::joined(c.arguments);
    EXPECT_EQ(std::get<std::string>(result), c.answer) << test::joined(c.arguments);
  }
}

TEST(AlertsRequestOptions, BuildsTheRequestsThatPass) {
  struct Case {
    std::vector<std::string> arguments;
    // The operator's number, empty for a text condition. The rows fix 0 for exists, 1 for eq and 6
    // for gt, the same places eq and gt have in the list of the unknown-operator refusal.
    std::optional<std::uint8_t> op;
  };
  // A field without an operator tests that it exists, with a value that it equals; case does not matter.
  const Case fields[] = {
      {{"alerts", "add", "--file", "a.log", "--field", "level"}, 0},
      {{"alerts", "add", "--file", "a.log", "--field", "level", "--value", "ERROR"}, 1},
      {{"alerts", "add", "--file", "a.log", "--field", "n", "--operator", "GT", "--value", "5"}, 6},
      {{"alerts", "add", "--file", "a.log", "--text", "ERROR"}, std::nullopt}};
  for (const Case& c : fields) {
    const auto result = alertsRequest(c.arguments);
    // The streamed get runs only when the assertion fails, which is when the variant does hold the
    // message. Evaluated on success it would throw.
    ASSERT_TRUE(std::holds_alternative<cli::AlertsRequest>(result)) << std::get<std::string>(result);
    EXPECT_EQ(std::get<cli::AlertsRequest>(result).op, c.op) << test::joined(c.arguments);
  }

  const auto added = alertsRequest({"alerts", "add", "--file", "a.log", "--text", "ERROR", "--regex",
                                    "--name", "Errors", "--notify", "--focus", "--throttle", "7d"});
  ASSERT_TRUE(std::holds_alternative<cli::AlertsRequest>(added)) << std::get<std::string>(added);
  // A reference into the variant above, which has to outlive the checks below.
  const cli::AlertsRequest& add = std::get<cli::AlertsRequest>(added);
  EXPECT_EQ(add.file, u"a.log");
  EXPECT_EQ(add.name, u"Errors");
  EXPECT_TRUE(add.regex);
  // 9 is 1 + 8, so two bits are set on a line that gives both --notify and --focus.
  EXPECT_EQ(add.notifications, 9u);
  // 7 x 24 x 60 x 60 x 1000 ms. The longest throttle is itself accepted, where 8d is refused
  // above.
  EXPECT_EQ(add.throttleMs, std::optional<std::uint64_t>(604'800'000));

  const auto history = alertsRequest(
      {"alerts", "history", "--since", "24h", "--until", "2026-10-03", "--unread", "--limit", "5"});
  ASSERT_TRUE(std::holds_alternative<cli::AlertsRequest>(history)) << std::get<std::string>(history);
  const cli::AlertsRequest& read = std::get<cli::AlertsRequest>(history);
  // Both optionals are dereferenced below, which is undefined when they are empty.
  ASSERT_TRUE(read.since && read.until);
  // 24 x 60 x 60 x 1000 ms. A duration is kept as a length, while the date given to --until is
  // kept as calendar fields.
  EXPECT_EQ(read.since->durationMs, 86'400'000u);
  EXPECT_EQ(read.until->year, 2026);
  EXPECT_TRUE(read.unread);
  EXPECT_EQ(read.limit, std::optional<std::uint64_t>(5));

  const auto open = alertsRequest({"alerts", "open", "0123456789ABCDEF"});
  ASSERT_TRUE(std::holds_alternative<cli::AlertsRequest>(open));
  // Capital hex digits pass, and the id keeps the case it was typed in.
  EXPECT_EQ(std::get<cli::AlertsRequest>(open).target, u"0123456789ABCDEF");
}

}  // namespace
}  // namespace qv
