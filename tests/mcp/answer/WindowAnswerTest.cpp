/*
 * Tests the text form in which a ToolOutcome is written and read back, and the source record that
 * tells where an answer came from. writeWindowAnswer and parseWindowAnswer are checked as a pair,
 * with the exact text compared for the two error forms. setSource and buildSourceRecord are
 * checked for what they add, keep or leave out.
 */
#include "mcp/answer/WindowAnswer.h"

#include <gtest/gtest.h>

#include "mcp/answer/SourceRecord.h"
#include "mcp/naming/McpDisplayName.h"

namespace qv::mcp {
namespace {

TEST(WindowAnswerTest, RoundTripsTheThreeForms) {
  const ToolOutcome answer = parseWindowAnswer(writeWindowAnswer(setToolResult(R"({"x":[1]})")));
  EXPECT_FALSE(answer.isError());
  EXPECT_EQ(answer.answer, R"({"x":[1]})");

  // Without details the error is three parts split by line feeds; the message comes last, so its
  // own line feeds survive.
  const std::string plain = writeWindowAnswer(makeToolError("busy", u"Line one\nline two"));
  EXPECT_EQ(plain, "error\nbusy\nLine one\nline two");
  const ToolOutcome back = parseWindowAnswer(plain);
  EXPECT_EQ(back.category, "busy");
  EXPECT_EQ(back.message, u"Line one\nline two");

  ToolOutcome detailed = makeToolError("not_allowed", u"Off.");
  detailed.details = R"({"code":"permission_required"})";
  const std::string fail = writeWindowAnswer(detailed);
  // Details switch the answer to the JSON form. The line break inside the raw literal is the line
  // feed after fail, so the next line cannot be indented.
  EXPECT_EQ(fail, R"(fail
{"category":"not_allowed","message":"Off.","source":{},"details":{"code":"permission_required"}})");
  const ToolOutcome read = parseWindowAnswer(fail);
  EXPECT_EQ(read.details, detailed.details);
  EXPECT_TRUE(read.source.empty());

  // The member named extra does not survive the round trip; the other four keep their order.
  detailed.source = R"({"nodeId":"n","instanceId":"i","role":"primary","extra":1,"userName":"u"})";
  EXPECT_EQ(parseWindowAnswer(writeWindowAnswer(detailed)).source,
            R"({"nodeId":"n","instanceId":"i","role":"primary","userName":"u"})");
}

TEST(WindowAnswerTest, UnreadableTextsBecomeAnInternalError) {
  // The third text has no message line, the fourth no message member, and the fifth holds an array
  // where an object is needed.
  for (const char* text : {"", "okay", "error\nno-second-line", "fail\n{\"category\":\"x\"}", "fail\n[1]"}) {
    const ToolOutcome outcome = parseWindowAnswer(text);
    EXPECT_EQ(outcome.category, "internal") << text;
    EXPECT_EQ(outcome.message, u"Varnek sent an answer this version cannot read.");
  }
}

TEST(WindowAnswerTest, SetSourceLeadsTheAnswerOnceAndKeepsAnErrorsOwn) {
  const std::string source = R"({"nodeId":"n"})";
  ToolOutcome empty = setToolResult("{}");
  setSource(empty, source);
  // An empty object needs no comma after the source, unlike the filled one below.
  EXPECT_EQ(empty.answer, R"({"source":{"nodeId":"n"}})");
  ToolOutcome full = setToolResult(R"({"a":1})");
  setSource(full, source);
  EXPECT_EQ(full.answer, R"({"source":{"nodeId":"n"},"a":1})");
  setSource(full, R"({"nodeId":"other"})");
  EXPECT_EQ(full.answer, R"({"source":{"nodeId":"n"},"a":1})");

  ToolOutcome error = makeToolError("busy", u"x");
  error.source = "{\"nodeId\":\"first\"}";
  setSource(error, source);
  EXPECT_EQ(error.source, "{\"nodeId\":\"first\"}");
}

TEST(SourceRecordTest, ShowsOnlyWhatTheUserExposedAndAValidDisplayName) {
  NodeRecord node{u"abc", true, u"host.example", u"ann", u"corp", true};
  const SourceRecord hidden = buildSourceRecord(node, {}, u"  Lab box  ", u"i1", u"primary", 2);
  EXPECT_EQ(
      sourceJson(hidden),
      R"({"nodeId":"abc","instanceId":"i1","role":"primary","instanceName":"Window 2","displayName":"Lab box"})");
  // The tab makes the display name invalid, so it is left out without an error, and window number
  // 0 writes no instance name.
  const SourceRecord shown = buildSourceRecord(node, {true, true, false}, u"a\tb", u"i1", u"standalone", 0);
  EXPECT_EQ(
      sourceJson(shown),
      R"({"nodeId":"abc","instanceId":"i1","role":"standalone","nodeName":"host.example","userName":"ann"})");

  // Blanks at the ends do not count: the text has 67 units, of which 64 are measured.
  EXPECT_TRUE(checkDisplayName(u"  " + std::u16string(64, u'x') + u" "));
  EXPECT_EQ(checkDisplayName(std::u16string(65, u'x')).problem(), u"at most 64 characters");
  EXPECT_EQ(checkDisplayName(u"a\x7f").problem(), u"no control characters");
}

}  // namespace
}  // namespace qv::mcp
