/*
 * Runs the record tools with arguments they must refuse, then runs them with no workspace at all.
 * The first test walks a table of calls through the fixture's call() and checks the category and
 * the argument name in the message. The second passes false as the last parameter of call(), so
 * the handlers get a null workspace: the two record readers report unavailable, while the context
 * and source list still answer.
 */
#include "mcp/tools/records/RecordToolCalls.h"

namespace qv::mcp::detail {
namespace {

using RecordToolArguments = test::RecordToolCalls;

// Every refusal of a bad argument is invalid_arguments and names the argument.
TEST_F(RecordToolArguments, RefuseBadArgumentsNamingThem) {
  // The file holds 8 bytes in two lines, so the byteOffset of 9 in the table lies just past the
  // largest offset, 8.
  const std::uint32_t file = openFile("a.log", "one\ntwo\n").documentId;
  const std::string source = sourceArgument(file);
  // The arguments are an owned string because some rows are joined at run time from the source id.
  // The quotes inside the expected name matter: "kind" in quotes is not found in a message about
  // "kinds".
  struct Case {
    std::string_view tool;
    std::string arguments;
    std::u16string_view named;
  };
  const Case cases[] = {
      {"varnek_list_sources", R"({"limit":0})", u"\"limit\""},
      {"varnek_list_sources", R"({"limit":501})", u"\"limit\""},
      {"varnek_list_sources", R"({"limit":"2"})", u"\"limit\""},
      {"varnek_list_sources", R"({"kinds":"file"})", u"\"kinds\""},
      {"varnek_list_sources", R"({"kinds":["files"]})", u"\"kinds\""},
      {"varnek_list_sources", R"({"kind":["file"]})", u"\"kind\""},
      {"varnek_get_current_context", R"({"maxFieldBytes":63})", u"\"maxFieldBytes\""},
      {"varnek_get_current_context", R"({"maxFieldBytes":8193})", u"\"maxFieldBytes\""},
      {"varnek_get_current_context", R"({"maxTextBytes":-1})", u"\"maxTextBytes\""},
      {"varnek_get_current_context", R"({"maxFields":true})", u"\"maxFields\""},
      {"varnek_get_current_context", R"({"verbose":1})", u"\"verbose\""},
      {"varnek_get_record", R"({"maxTextBytes":65537,)" + source + R"(,"line":1})", u"\"maxTextBytes\""},
      {"varnek_get_record", "{" + source + R"(,"line":0})", u"\"line\""},
      {"varnek_get_record", "{" + source + R"(,"line":"1"})", u"\"line\""},
      {"varnek_get_record", "{" + source + R"(,"byteOffset":9})", u"\"byteOffset\""},
      {"varnek_get_record", "{" + source + R"(,"recordId":1})", u"\"recordId\""},
      {"varnek_get_record", R"({"sourceId":7,"line":1})", u"\"sourceId\""},
      {"varnek_get_record", R"({"evidenceRef":"x"})", u"\"evidenceRef\""},
      {"varnek_get_record", R"({"line":1})", u"\"sourceId\""},  // the required anchor is missing
      {"varnek_get_record", R"({"record":1})", u"\"record\""},
      {"varnek_get_records_around", R"({"before":51})", u"\"before\""},
      {"varnek_get_records_around", R"({"after":-1})", u"\"after\""},
      {"varnek_get_records_around", R"({"beforeSeconds":3601})", u"\"beforeSeconds\""},
      {"varnek_get_records_around", R"({"afterSeconds":1.5})", u"\"afterSeconds\""},
      {"varnek_get_records_around", R"({"maxTextBytes":8193})", u"\"maxTextBytes\""},
      {"varnek_get_records_around", R"({"maxFields":65})", u"\"maxFields\""},
      {"varnek_get_records_around", R"({"indexTimes":"yes"})", u"\"indexTimes\""},
      {"varnek_get_records_around", R"({"anchor":"first"})", u"\"anchor\""},
      {"varnek_get_records_around", "{" + source + R"(,"time":"yesterday"})", u"\"time\""},
      {"varnek_get_records_around", "{" + source + "}", u"\"sourceId\""},  // no position with it
      {"varnek_get_records_around", R"({"around":1})", u"\"around\""},
  };
  // The checks are EXPECT, so one failing row does not hide the rows after it, and the streamed
  // tool and arguments tell which row failed.
  for (const Case& c : cases) {
    const ToolOutcome outcome = call(c.tool, c.arguments);
    EXPECT_EQ(outcome.category, "invalid_arguments") << c.tool << " " << c.arguments;
    EXPECT_NE(outcome.message.find(c.named), std::u16string::npos)
        << c.tool << " " << c.arguments << ": " << toUtf8(outcome.message);
  }
}

TEST_F(RecordToolArguments, WithoutAWindowRecordsAreUnavailableAndTheRestAnswers) {
  // The empty reference would be no use with a window either, but the missing workspace decides
  // the category.
  EXPECT_EQ(call("varnek_get_record", R"({"evidenceRef":{}})", false).category, "unavailable");
  EXPECT_EQ(call("varnek_get_records_around", "", false).category, "unavailable");
  const ToolOutcome context = call("varnek_get_current_context", "{}", false);
  ASSERT_FALSE(context.isError());
  // This searches the raw JSON, so the match depends on member spelling and on there being no
  // spaces. The longer strings below also fix the order of the members.
  EXPECT_NE(context.answer.find("\"contextKind\":\"none\""), std::string::npos);
  const ToolOutcome sources = call("varnek_list_sources", "", false);
  ASSERT_FALSE(sources.isError());
  EXPECT_NE(sources.answer.find("\"window\":false,\"note\""), std::string::npos) << sources.answer;
  EXPECT_NE(sources.answer.find("\"sources\":[],\"returnedCount\":0,\"totalCount\":0"), std::string::npos);
}

}  // namespace
}  // namespace qv::mcp::detail
