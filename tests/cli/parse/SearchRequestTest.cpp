/*
 * Checks search command lines at two depths. The first tests only parse, comparing refusals as
 * exact text and accepted requests field by field. The fixture's test then runs whole lines and
 * checks the exit code, the error output and the request left in the fixture, where paths have
 * become absolute. A valid search still ends in a "planned" answer, so the request itself is the
 * proof that its options were understood.
 */
#include <gtest/gtest.h>

#include "cli/parse/Handlers.h"
#include "cli/support/CliTestSupport.h"
#include "cli/support/CommandFixture.h"
#include "sources/file/PathHelpers.h"

namespace qv {
namespace {

// The search request of a command line, or the message of its refusal.
std::variant<cli::SearchRequest, std::string> searchRequest(const std::vector<std::string>& arguments) {
  // A refusal becomes a string and a request stays a request, so callers test the alternative
  // before they read it. The gets throw if the line parsed as some other command.
  auto result = test::parse(arguments);
  if (auto* error = std::get_if<cli::CliError>(&result)) return "refused: " + utf16ToUtf8(error->message);
  return std::get<cli::SearchRequest>(std::get<cli::ParsedCommandLine>(result).request);
}

// Many rows hold more than one fault on purpose, and the answer shows which check comes first.
// Moving a check in the parser can therefore fail a row even though the line is still refused.
TEST(SearchRequestOptions, RefusesInTheFixedOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::string answer;
  };
  // Read as an order: an empty text is refused before the clash of --structured and --regex, that
  // clash before an unknown encoding, and the encoding before a bad --max-results. A context of
  // 1001 is refused before --ui with --no-ui, and that pair before a missing scope. --recursive
  // alone is no scope, and a path beside --current does not make --no-ui acceptable.
  const Case cases[] = {
      {{"search", "", "a.log", "--structured", "--regex"}, "refused: the search text is empty"},
      {{"search", "ERROR", "a.log", "--structured", "--regex", "--encoding", "nope"},
       "refused: --structured cannot be combined with --regex or --whole-word"},
      {{"search", "level = ERROR", "a.log", "--structured", "--whole-word"},
       "refused: --structured cannot be combined with --regex or --whole-word"},
      {{"search", "ERROR", "a.log", "--encoding", "nope", "--max-results", "0"},
       "refused: unknown encoding 'nope' (auto, utf-8, utf-16le, utf-16be, ansi, oem, windows-1250, "
       "windows-1252)"},
      {{"search", "ERROR", "a.log", "--max-results", "0"},
       "refused: --max-results expects a number from 1 to 100000000, got '0'"},
      {{"search", "ERROR", "a.log", "--max-results", "100000001"},
       "refused: --max-results expects a number from 1 to 100000000, got '100000001'"},
      {{"search", "ERROR", "a.log", "--context-before", "1001", "--ui", "--no-ui"},
       "refused: --context-before expects a number from 0 to 1000, got '1001'"},
      {{"search", "ERROR", "a.log", "--context-after", "2000"},
       "refused: --context-after expects a number from 0 to 1000, got '2000'"},
      {{"search", "ERROR", "--ui", "--no-ui"}, "refused: --ui and --no-ui cannot be combined"},
      {{"search", "ERROR"}, "refused: search needs a scope: files or folders, --open-files or --current"},
      {{"search", "ERROR", "--recursive"},
       "refused: search needs a scope: files or folders, --open-files or --current"},
      {{"search", "ERROR", "--open-files", "--no-ui"},
       "refused: --open-files and --current search inside the running Varnek window (they imply --ui)"},
      {{"search", "ERROR", "a.log", "--current", "--no-ui"},
       "refused: --open-files and --current search inside the running Varnek window (they imply --ui)"},
  };
  for (const Case& c : cases) {
    // Parsing is the whole of this step; no file named in the table has to exist for its refusal.
    const auto result = searchRequest(c.arguments);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << test::joined(c.arguments);
    EXPECT_EQ(std::get<std::string>(result), c.answer) << test::joined(c.arguments);
  }
}

TEST(SearchRequestOptions, BuildsTheRequest) {
  // The numbers sit on the edges of their ranges, 100000000 for the results and 0 and 1000 for the
  // context lines, so this line also shows that the bounds themselves are accepted.
  const auto built = searchRequest({"search",
                                    "timeout [0-9]+",
                                    "a.log",
                                    "logs",
                                    "--file",
                                    "b.log",
                                    "--folder",
                                    "/var/log",
                                    "--folder",
                                    "/srv",
                                    "--recursive",
                                    "--regex",
                                    "--case-sensitive",
                                    "--encoding",
                                    "utf-16le",
                                    "--file-pattern",
                                    "*.log",
                                    "--file-pattern",
                                    "*.txt",
                                    "--exclude",
                                    "*.gz",
                                    "--max-results",
                                    "100000000",
                                    "--context-before",
                                    "0",
                                    "--context-after",
                                    "1000"});
  // The message is fetched only when the assertion fails; on success the variant holds no string
  // and the get would throw.
  ASSERT_TRUE(std::holds_alternative<cli::SearchRequest>(built)) << std::get<std::string>(built);
  const cli::SearchRequest& request = std::get<cli::SearchRequest>(built);
  EXPECT_EQ(request.query, u"timeout [0-9]+");
  // The first word after the command is the text to find and the later ones are paths. They are
  // not sorted into files and folders here, so "logs" stays beside "a.log".
  EXPECT_EQ(request.paths, (std::vector<std::u16string>{u"a.log", u"logs"}));
  EXPECT_EQ(request.files, (std::vector<std::u16string>{u"b.log"}));
  // A repeated option adds to its list, and the order of the command line is kept.
  EXPECT_EQ(request.folders, (std::vector<std::u16string>{u"/var/log", u"/srv"}));
  EXPECT_TRUE(request.recursive && request.regex && request.caseSensitive);
  EXPECT_FALSE(request.wholeWord || request.structured || request.openFiles || request.current);
  // Only presence is checked: an unknown name would have been refused, and an option left out
  // leaves this empty.
  EXPECT_TRUE(request.encoding.has_value());
  EXPECT_EQ(request.filePatterns, (std::vector<std::u16string>{u"*.log", u"*.txt"}));
  EXPECT_EQ(request.excludes, (std::vector<std::u16string>{u"*.gz"}));
  EXPECT_EQ(request.maxResults, 100'000'000u);
  EXPECT_EQ(request.contextBefore, 0u);
  EXPECT_EQ(request.contextAfter, 1'000u);
  // Three states are kept apart: empty when neither option is given, true for --ui and false for
  // --no-ui.
  EXPECT_FALSE(request.ui.has_value());
  EXPECT_FALSE(request.inWindow);

  // A search inside the window; --ui may be said, and --no-ui is only for a search of paths.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"search", "ERROR", "--current"},
        std::vector<std::string>{"search", "level = ERROR", "--open-files", "--ui", "--structured"}}) {
    const auto inWindow = searchRequest(arguments);
    ASSERT_TRUE(std::holds_alternative<cli::SearchRequest>(inWindow)) << test::joined(arguments);
    // Either scope inside the window sets this, with or without --ui.
    EXPECT_TRUE(std::get<cli::SearchRequest>(inWindow).inWindow) << test::joined(arguments);
    // A limit that was not given stays empty instead of being filled with a default number.
    EXPECT_FALSE(std::get<cli::SearchRequest>(inWindow).maxResults.has_value());
  }
  const auto printed = searchRequest({"search", "ERROR", "a.log", "--no-ui"});
  ASSERT_TRUE(std::holds_alternative<cli::SearchRequest>(printed));
  // An empty optional does not equal false, so this also proves that --no-ui was recorded.
  EXPECT_EQ(std::get<cli::SearchRequest>(printed).ui, false);
  EXPECT_FALSE(std::get<cli::SearchRequest>(printed).inWindow);
}

using SearchCommand = test::CommandFixture;

// Exit code 9 means that the line was understood but the command is not available, while 2 is for
// a line the parser refuses.
TEST_F(SearchCommand, ARequestThatPassesIsAnsweredAsNotAvailable) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"search", "ERROR", "--current"},
        std::vector<std::string>{"search", "ERROR", "--open-files", "--ui"},
        std::vector<std::string>{"search", "ERROR", "app.log", "--no-ui"}}) {
    EXPECT_EQ(run(arguments), 9) << test::joined(arguments);
    // The comparison is exact on each round, so the output must hold the text of the latest run
    // alone.
    EXPECT_EQ(output.err, "Error: 'search' is planned but not available in this version\n");
  }
  EXPECT_EQ(run({"search", "ERROR"}), 2);
  // A refusal is worded differently from the planned answer: it starts with "parse: " and names
  // the reason.
  EXPECT_EQ(output.err, "parse: search needs a scope: files or folders, --open-files or --current");
  // Paths leave the process absolute; a pattern stays as given.
  EXPECT_EQ(run({"search", "ERROR", "app.log", "--file", "/var/log/x.log", "--folder", "logs", "*.log"}), 9);
  // The request can be read even though the run ended with 9, because parsing had succeeded. It
  // belongs to the latest run.
  const auto& request = std::get<cli::SearchRequest>(parsed.request);
  // "app.log" is resolved against the working folder, but "*.log" is left alone, since a pattern
  // is not the name of one file.
  EXPECT_EQ(request.paths, (std::vector<std::u16string>{fullPathName(u"app.log"), u"*.log"}));
  // A path that is already absolute comes through unchanged.
  EXPECT_EQ(request.files, (std::vector<std::u16string>{u"/var/log/x.log"}));
  EXPECT_EQ(request.folders, (std::vector<std::u16string>{fullPathName(u"logs")}));
}

}  // namespace
}  // namespace qv
