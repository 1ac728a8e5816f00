#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/search/DefinitionArgument.h"
#include "mcp/tools/search/SearchArguments.h"
#include "mcp/tools/search/SourceIdsOnly.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

ToolOutcome definitionOutcome(std::u16string_view json, std::optional<SearchDefinition>* read = nullptr) {
  const JsonNode node = test::parsedJson(json);
  InvestigationEnvironment environment;
  ToolOutcome outcome;
  auto definition = readDefinitionArgument(node, environment, nullptr, outcome);
  if (read) *read = std::move(definition);
  return outcome;
}

TEST(SearchArguments, WithoutAWindowTheToolsSayNoWindowRuns) {
  InvestigationEnvironment environment;
  for (const char* tool : {"varnek_search", "varnek_get_search"}) {
    ToolStart start = callHandler(tool, "{}", environment, nullptr);
    EXPECT_EQ(start.outcome.category, "unavailable") << tool;
    EXPECT_EQ(start.outcome.message, u"No Varnek window is running: there are no open sources to search.");
  }
}

TEST(SearchArguments, DescriptionAndAggregateReadAsTheSearchToolTakesThem) {
  auto args = checkArguments(R"({"description":")" + std::string(201, 'x') + R"("})", {"description"});
  ASSERT_TRUE(args);
  const auto description = descriptionArgument(*args);
  ASSERT_FALSE(description);
  EXPECT_EQ(description.problem(),
            u"\"description\": text of at most 200 characters - what the search is for (\"HTTP 500 "
            u"investigation\").");

  args = checkArguments(R"({"aggregate":{"groupBy":["level"],"top":3}})", {"aggregate"});
  const auto request = aggregateArgument(*args);
  ASSERT_TRUE(request) << utf16ToUtf8(request.problem());
  ASSERT_TRUE(*request);
  EXPECT_EQ((*request)->top, 3u);
  ASSERT_EQ((*request)->groupBy.size(), 1u);

  args = checkArguments(R"({"aggregate":{"top":0}})", {"aggregate"});
  const auto refused = aggregateArgument(*args);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.problem().starts_with(u"\"aggregate\": ")) << utf16ToUtf8(refused.problem());
}

TEST(SearchArguments, MasksWithRangesOrListsAreRefusedWithTheirDetails) {
  ToolOutcome outcome = definitionOutcome(
      uR"({"sources":[{"kind":"folder","path":"/var/log","include":"u_ex2611[5-8]*.log"}],"predicate":{"text":"x"}})");
  EXPECT_EQ(outcome.category, "invalid_arguments");
  EXPECT_TRUE(outcome.message.starts_with(
      u"The search definition is not valid: the file mask \"u_ex2611[5-8]*.log\""));
  EXPECT_EQ(outcome.details,
            R"({"code":"unsupported_mask_syntax","mask":"u_ex2611[5-8]*.log","supported":["*","?"]})");

  ToolOutcome alone;
  EXPECT_TRUE(checkFileMask(u"{a,b}.log", alone, u""));
  EXPECT_TRUE(alone.message.starts_with(u"The file mask \"{a,b}.log\" uses [ ] or { }"));
  EXPECT_FALSE(checkFileMask(u"u_ex26115*.log;u_ex26116*.log", alone, u""));
}

TEST(SearchArguments, DefinitionsGetDefaultsAndALoneConditionBecomesAGroup) {
  std::optional<SearchDefinition> read;
  ToolOutcome outcome =
      definitionOutcome(uR"({"sources":[{"kind":"open"}],"predicate":{"text":"x"}})", &read);
  ASSERT_TRUE(read) << utf16ToUtf8(outcome.message);
  const std::string written = utf16ToUtf8(writeSearchDefinitionJson(*read));
  EXPECT_NE(written.find(R"("all":[{)"), std::string::npos) << written;
  EXPECT_EQ(written.find("regexDialect"), std::string::npos) << written;

  outcome = definitionOutcome(
      uR"({"sources":[{"kind":"open"}],"predicate":{"any":[{"all":[{"regex":"a+b"}]},{"text":"y"}]}})",
      &read);
  ASSERT_TRUE(read) << utf16ToUtf8(outcome.message);
  const std::string nested = utf16ToUtf8(writeSearchDefinitionJson(*read));
  EXPECT_NE(nested.find(R"("any":[)"), std::string::npos) << nested;
  EXPECT_NE(nested.find("varnek-regex-1"), std::string::npos) << nested;

  outcome = definitionOutcome(uR"([1])");
  EXPECT_TRUE(outcome.message.starts_with(u"\"definition\" is a search definition object"))
      << utf16ToUtf8(outcome.message);
  outcome = definitionOutcome(uR"({"sources":[{"kind":"open"}],"predicate":{"text":"x"},"colour":1})");
  EXPECT_TRUE(outcome.message.starts_with(u"The search definition is not valid: "))
      << utf16ToUtf8(outcome.message);
}

TEST(SearchArguments, TimeTextsBecomeLocalTicksAndBadDatesNameTheirMember) {
  std::optional<SearchDefinition> read;
  ToolOutcome outcome = definitionOutcome(
      uR"({"sources":[{"kind":"open"}],"predicate":{"time":{"from":"2026-10-06T04:00:00Z","to":"2026-10-06T05:00:00"}}})",
      &read);
  ASSERT_TRUE(read) << utf16ToUtf8(outcome.message);
  ASSERT_EQ(read->predicate.children.size(), 1u);
  const PredicateNode& time = read->predicate.children[0];
  ASSERT_TRUE(time.from && time.to);
  const std::int64_t utcFrom = parseDateTimeText(u"2026-10-06T04:00:00Z")->ticks;
  EXPECT_EQ(*time.from, fileTimeToLocal(utcFrom).value_or(utcFrom));
  EXPECT_EQ(*time.to, parseDateTimeText(u"2026-10-06T05:00:00")->ticks);

  for (const char16_t* bad : {u"2026-02-30", u"2026-10-06T24:00"}) {
    outcome = definitionOutcome(u"{\"sources\":[{\"kind\":\"open\"}],\"predicate\":{\"time\":{\"from\":\"" +
                                std::u16string(bad) + u"\"}}}");
    EXPECT_EQ(outcome.category, "invalid_arguments");
    EXPECT_TRUE(outcome.message.starts_with(u"A time condition's \"from\" is a date and time"))
        << utf16ToUtf8(outcome.message);
  }
}

TEST(SearchArguments, APathThatIsNotOpenIsRefusedToRunAndKeptToSave) {
  const JsonNode node = test::parsedJson(
      uR"({"sources":[{"kind":"source","path":"/var/log/app.log"}],"predicate":{"text":"x"}})");
  InvestigationEnvironment environment;
  ToolOutcome outcome;
  EXPECT_FALSE(readDefinitionArgument(node, environment, nullptr, outcome));
  EXPECT_EQ(outcome.category, "scope_not_allowed");
  EXPECT_TRUE(outcome.message.starts_with(u"\"/var/log/app.log\" is not open in Varnek."));
  {
    const SourcePathsAccepted paths;
    const auto saved = readDefinitionArgument(node, environment, nullptr, outcome);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sources.at(0).path, u"/var/log/app.log");
  }
  EXPECT_TRUE(sourceIdsOnly());
  EXPECT_FALSE(readDefinitionArgument(node, environment, nullptr, outcome));

  // A reading that ends by an exception sets the flag again too.
  try {
    const SourcePathsAccepted paths;
    EXPECT_FALSE(sourceIdsOnly());
    throw std::runtime_error("reading ended");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(sourceIdsOnly());
  // The flag is the thread's own: clearing it here leaves another thread's set.
  const SourcePathsAccepted paths;
  bool other = false;
  std::thread([&] { other = sourceIdsOnly(); }).join();
  EXPECT_TRUE(other);
}

}  // namespace
}  // namespace qv::mcp::detail
