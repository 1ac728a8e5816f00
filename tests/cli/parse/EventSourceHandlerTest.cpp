/*
 * Parses eventlog command lines and checks the refusals as exact text and the accepted requests
 * field by field. One helper turns a parse into either the request or a string whose prefix tells
 * a refusal from a planned answer. The accepted lines cover the defaults, the kinds of source and
 * the history choices. The last test calls the open command's option parser directly, with
 * arguments it builds itself, to reach its file limit.
 */
#include <gtest/gtest.h>

#include "cli/parse/CommandModes.h"
#include "cli/parse/Handlers.h"
#include "cli/support/CliTestSupport.h"
#include "sources/file/PathHelpers.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The event-log request of a command line, or the message of its refusal or planned answer.
std::variant<cli::EventLogRequest, std::string> eventRequest(const std::vector<std::string>& arguments) {
  // A planned command is no error to the parser: it comes back as a parsed line with a request of
  // its own type. That type has to be ruled out before the last get, which would throw on it.
  auto result = test::parse(arguments);
  if (auto* error = std::get_if<cli::CliError>(&result)) return "refused: " + utf16ToUtf8(error->message);
  const auto& request = std::get<cli::ParsedCommandLine>(result).request;
  if (const auto* planned = std::get_if<cli::NotImplementedRequest>(&request))
    return "planned: " + utf16ToUtf8(planned->name);
  return std::get<cli::EventLogRequest>(request);
}

// Every row ends in a string rather than a request, and the whole text is compared, so a row
// passes only if the intended check is the one that answered.
TEST(EventSourceOptions, RefusesInTheFixedOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::string answer;
  };
  const Case cases[] = {
      {{"eventlog", "open", "eventlog://bad"},
       "refused: 'eventlog://bad' is not a valid event source (eventlog://local/<channel> or evtx://<path>)"},
      {{"eventlog", "open", "EventLog://server1/System"}, "planned: eventlog (remote computers)"},
      {{"eventlog", "open", "Sys*tem"},
       "refused: 'Sys*tem' is not a channel name (varnek eventlog list shows them)"},
      {{"eventlog", "open", " System"},
       "refused: ' System' is not a channel name (varnek eventlog list shows them)"},
      {{"eventlog", "open", "System", "--live", "--last", "5"},
       "refused: --live, --last, --since and --all-history cannot be combined"},
      {{"eventlog", "open", "System", "--last", "0"}, "refused: --last needs a count of 1-1000000"},
      {{"eventlog", "open", "System", "--last", "1000001"}, "refused: --last needs a count of 1-1000000"},
      {{"eventlog", "open", "System", "--since", "yesterday"},
       "refused: --since needs a time (2026-10-05T10:00:00Z, 2026-10-05) or a duration (2h, 1d)"},
      {{"eventlog", "open", "/logs/saved.evtx", "--live"},
       "refused: a saved log has no LIVE events (--live)"},
      {{"eventlog", "open", "System", "--level", "loud"},
       "refused: --level: unknown level 'loud' (critical, error, warning, information, verbose)"},
      {{"eventlog", "open", "System", "--level", ","},
       "refused: --level: no level given (critical, error, warning, information, verbose)"},
      {{"eventlog", "open", "System", "--provider", "it's \"x\""},
       "refused: --provider 'it's \"x\"' cannot be queried"},
      {{"eventlog", "open", "System", "--provider", std::string(256, 'p')},
       "refused: --provider '" + std::string(256, 'p') + "' cannot be queried"},
      {{"eventlog", "open", "System", "--id", "70000"},
       "refused: --id: '70000' is not an event ID (0-65535)"},
      {{"eventlog", "open", "System", "--text", ""},
       "refused: --text needs a text (at most 4,096 characters)"},
      {{"eventlog", "open", "System", "--xpath", "*", "--level", "error"},
       "refused: --xpath replaces --level, --provider and --id"},
      {{"eventlog", "open", "System", "--xpath", std::string(4097, '*')},
       "refused: --xpath needs a query (at most 4,096 characters)"},
      {{"eventlog", "query", "System", "--xpath", "<QueryList><Query/></QueryList>"},
       "refused: --xpath: a structured query (<QueryList>) is not supported here - use the XPath of one "
       "Select, "
       "like *[System[Level=2]]"},
      {{"eventlog", "open", "System", "--live", "--no-monitor"},
       "refused: --no-monitor and --live cannot be combined"},
  };
  for (const Case& c : cases) {
    // An accepted line would leave a request in the variant, so the next assertion stops the test
    // before the get can throw.
    const auto result = eventRequest(c.arguments);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << test::joined(c.arguments);
    EXPECT_EQ(std::get<std::string>(result), c.answer) << test::joined(c.arguments);
  }
}

TEST(EventSourceOptions, ThirtyTwoProvidersAreTheLimit) {
  std::vector<std::string> arguments = {"eventlog", "open", "System"};
  // Each round appends two words, the option and its value, giving the distinct names p0 to p31.
  for (int i = 0; i < 32; ++i) arguments.insert(arguments.end(), {"--provider", "p" + std::to_string(i)});
  ASSERT_TRUE(std::holds_alternative<cli::EventLogRequest>(eventRequest(arguments)));
  EXPECT_EQ(std::get<cli::EventLogRequest>(eventRequest(arguments)).filter.providers.size(), 32u);
  // p32 is the 33rd value, the first one over the limit.
  arguments.insert(arguments.end(), {"--provider", "p32"});
  EXPECT_EQ(std::get<std::string>(eventRequest(arguments)), "refused: at most 32 --provider values");
}

TEST(EventSourceOptions, BuildsTheRequest) {
  // With no options the request asks for the newest 1000 events and goes on monitoring.
  const auto open = std::get<cli::EventLogRequest>(eventRequest({"eventlog", "open", "System"}));
  EXPECT_EQ(open.source.channel, u"System");
  EXPECT_EQ(open.history, cli::EventHistoryKind::Newest);
  EXPECT_EQ(open.count, 1000u);
  EXPECT_TRUE(open.monitor);

  const auto query = std::get<cli::EventLogRequest>(eventRequest({"eventlog", "query", "System", "--xml"}));
  // A query has a smaller default than open, 100 events against 1000.
  EXPECT_EQ(query.count, 100u);
  EXPECT_TRUE(query.xml);

  const auto last = std::get<cli::EventLogRequest>(
      eventRequest({"eventlog", "open", "System", "--last", "1000000", "--no-monitor", "--paused"}));
  // The largest count allowed; one more is refused in the table above.
  EXPECT_EQ(last.count, 1'000'000u);
  EXPECT_FALSE(last.monitor);
  EXPECT_TRUE(last.paused);

  const auto saved = std::get<cli::EventLogRequest>(eventRequest({"eventlog", "open", "/logs/saved.evtx"}));
  EXPECT_EQ(saved.source.kind, EventLogSourceKind::LogFile);
  EXPECT_EQ(saved.source.path, u"/logs/saved.evtx");
  // No --no-monitor was given: the saved log alone turns monitoring off.
  EXPECT_FALSE(saved.monitor);
  // A folder of journal files is followed as the journal is; one journal file is read as it stands.
  test::TempFolder journals;
  // The folder exists for as long as the TempFolder does. With --live it is accepted, although it
  // has the same source kind as the saved log that refuses --live.
  const auto folder =
      std::get<cli::EventLogRequest>(eventRequest({"eventlog", "open", journals.path(), "--live"}));
  EXPECT_EQ(folder.source.kind, EventLogSourceKind::LogFile);
  EXPECT_EQ(folder.history, cli::EventHistoryKind::LiveOnly);
  EXPECT_TRUE(folder.monitor);
  // Nothing is written under this name, so the answer cannot depend on the file's content.
  EXPECT_FALSE(
      std::get<cli::EventLogRequest>(eventRequest({"eventlog", "open", journals.path("x.journal")})).monitor);
  // A relative saved log is the working folder's.
  const auto relative =
      std::get<cli::EventLogRequest>(eventRequest({"eventlog", "query", "sub/../saved.evtx"}));
  EXPECT_EQ(relative.source.kind, EventLogSourceKind::LogFile);
  // "sub/.." cancels out, and the expected path is worked out from the working folder at run time,
  // so the test does not depend on where it is started.
  EXPECT_EQ(relative.source.path, fullPathName(u"saved.evtx"));
  // Only ".evtx" and ".EVTX" name a saved log; other spellings are channel names.
  const auto mixed = std::get<cli::EventLogRequest>(eventRequest({"eventlog", "open", "saved.EvTx"}));
  // The source is read from the channel field, which shows that the name was not taken as a path.
  EXPECT_EQ(mixed.source.channel, u"saved.EvTx");

  const auto since = std::get<cli::EventLogRequest>(
      eventRequest({"eventlog", "query", "System", "--since", "2h", "--level", "error,warn", "--id",
                    "7034-7036,-1", "--provider", "it's", "--text", "disk"}));
  EXPECT_EQ(since.history, cli::EventHistoryKind::Since);
  ASSERT_TRUE(since.since.has_value());
  // 2 x 60 x 60 x 1000 ms.
  EXPECT_EQ(since.since->durationMs, 7'200'000u);
  // "warn" is taken as the warning level, and several levels are joined as bits of one mask.
  EXPECT_EQ(since.filter.levels, kEventLevelError | kEventLevelWarning);
  // The ids stay the text that was typed, with the range not expanded. The same line's provider
  // "it's" passes because it holds only one kind of quote.
  EXPECT_EQ(since.filter.eventIds, u"7034-7036,-1");
  EXPECT_EQ(since.filter.text, u"disk");

  const auto live =
      std::get<cli::EventLogRequest>(eventRequest({"eventlog", "open", "eventlog://local/Setup", "--live"}));
  EXPECT_EQ(live.history, cli::EventHistoryKind::LiveOnly);
  // The address form leaves only the channel name here, as a bare name would.
  EXPECT_EQ(live.source.channel, u"Setup");
  EXPECT_EQ(
      std::get<cli::EventLogRequest>(eventRequest({"eventlog", "open", "System", "--all-history"})).history,
      cli::EventHistoryKind::All);

  // Listing needs no source, so the request is told apart by its mode.
  const auto list = std::get<cli::EventLogRequest>(eventRequest({"eventlog", "list", "--all"}));
  EXPECT_EQ(list.mode, cli::modes::kEventLogList);
  EXPECT_TRUE(list.all);
}

TEST(OpenOptions, TakesAtMost4096Files) {
  cli::ParsedArgs args;
  // The names f0 to f4095 make exactly 4096 distinct files, the most that is accepted.
  for (int i = 0; i < 4096; ++i) args.addPositional(u"f" + utf8ToUtf16(std::to_string(i)));
  EXPECT_TRUE(std::holds_alternative<cli::Request>(parseOpenOptions(args, 0)));
  // The same arguments grow to 4097, so the count is the only thing that differs between the two
  // calls.
  args.addPositional(u"one more");
  const auto refused = parseOpenOptions(args, 0);
  ASSERT_TRUE(std::holds_alternative<cli::Refusal>(refused));
  EXPECT_EQ(std::get<cli::Refusal>(refused).message, u"too many files (at most 4096)");
}

}  // namespace
}  // namespace qv
