/*
 * Checks that a filter reading a line's raw bytes turns away lines on which a search condition
 * must fail, and lets through those it cannot judge. Except for the one that starts from a typed
 * query, the tests compile a predicate tree, ask it for the filter that suits one format and feed
 * that filter UTF-8 lines. A null filter means the condition offers nothing to test by in that
 * format; false from rejects means the full test still has to decide. The formats go from plain
 * text through delimited columns to a custom pattern, and the last test holds the filter against
 * parsed records on random input.
 */
#include "search/prefilter/RecordByteFilter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"
#include "search/predicates/CompiledPredicate.h"

namespace qv {
namespace {

using Node = PredicateNode;

// Views the caller's characters without copying them, so the text must outlive the span.
std::span<const std::uint8_t> filterBytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Null when the predicate has no filter for the format, but also when the tree does not compile;
// the expectation inside keeps the second case from passing as the first. The compiled predicate
// is a local, so callers use the filter after their handle on the predicate is gone.
std::shared_ptr<const RecordByteFilter> filterOf(const Node& tree, const FormatContext& format) {
  auto predicate = CompiledPredicate::compile(tree);
  EXPECT_TRUE(predicate);
  return predicate ? predicate->byteFilter(format) : nullptr;
}

// The parsed condition is dereferenced unchecked, so the text must be a valid field condition.
Node field(std::u16string text, bool matchCase = true) {
  return Node::fromCondition(*parseFieldCondition(text), matchCase);
}

TEST(RecordByteFilterTest, OnlyRequiredLiteralsBecomeNeedles) {
  const FormatContext text = makeFormatContext(kFormatText, {}, {});
  // A line with just one of the two letters satisfies an any-group, so neither literal can be
  // demanded of it.
  EXPECT_FALSE(filterOf(Node::anyGroup({Node::textNode(u"a", true), Node::textNode(u"b", true)}), text));
  EXPECT_FALSE(filterOf(Node::group({Node::textNode(u"a", true), Node::timeRangeNode(1, {})}), text));
  EXPECT_FALSE(filterOf(Node::group({Node::textNode(u"disk", true, TextScope::record)}), text));
  EXPECT_FALSE(filterOf(Node::group({Node::textNode(u"\u00E9t\u00E9", true)}), text));
  EXPECT_FALSE(filterOf(Node::regexNode(u"full", false), text));  // no prefix without case
  EXPECT_FALSE(filterOf(Node::regexNode(u"(disk|drive) full", true), text));
  // Of the two conditions just "disk" becomes a needle. "the drive is full" lacks it and is
  // rejected; "disk" passes although the expression would fail on it, because the filter does not
  // judge by "full".
  auto filter = filterOf(Node::group({Node::textNode(u"disk", true), Node::regexNode(u"full", true)}), text);
  ASSERT_TRUE(filter);
  ASSERT_EQ(filter->needles.size(), 1u);
  EXPECT_TRUE(filter->rejects(filterBytesOf("the drive is full")));
  EXPECT_FALSE(filter->rejects(filterBytesOf("disk")));
}

// A case-sensitive regular expression's literal prefix is kept beside the needles, but the filter's own
// test does not reject by it.
TEST(RecordByteFilterTest, ARegexPrefixIsKeptButRejectsNothing) {
  const FormatContext text = makeFormatContext(kFormatText, {}, {});
  auto filter = filterOf(Node::regexNode(u"ERROR.*timeout after [0-9]+ms", true), text);
  ASSERT_TRUE(filter);
  EXPECT_TRUE(filter->needles.empty());
  ASSERT_EQ(filter->regexPrefixes.size(), 1u);
  // The line has no upper-case ERROR, so the expression cannot match it, and still the filter lets
  // it through.
  EXPECT_FALSE(filter->rejects(filterBytesOf("error: timeout after 5ms")));
}

// A query typed as a case-sensitive regular expression: its prefix first, then the longest other literals
// its matches hold, each at most once.
TEST(RecordByteFilterTest, AQueryFilterHoldsTheExpressionsLiterals) {
  struct Case {
    std::u16string_view pattern;
    bool matchCase;
    std::vector<std::string> literals;
  };
  // In the fourth pattern the dots cut the text into runs of 1, 3, 4, 5 and 6 characters; the
  // three longest are kept, longest first, and "bcd" falls out. In the third, the optional S ends
  // the first run at "ERROR", and the later "ERROR" adds nothing new.
  const Case kCases[] = {
      {u"ERROR.*timeout after [0-9]+ms", true, {"ERROR", "timeout after "}},
      {u"[0-9]+ms timeout after", true, {"ms timeout after"}},  // no prefix
      {u"ERRORS? disk.*ERROR", true, {"ERROR", " disk"}},       // "ERROR" once
      {u"a.bcd.efgh.ijklm.nopqrs", true, {"nopqrs", "ijklm", "efgh"}},
      {u"ERROR.*timeout", false, {}},  // without case the bytes may differ
      {u"ERROR|timeout", true, {}},
  };
  for (const Case& c : kCases) {
    SearchQuery query;
    query.text = c.pattern;
    query.regex = true;
    query.matchCase = c.matchCase;
    std::vector<std::string> got;
    // Without a filter the list stays empty, which is what the last two patterns expect. The
    // comparison below also fixes the order of the literals.
    if (auto filter = makeQueryByteFilter(query)) {
      EXPECT_TRUE(filter->needles.empty());
      for (const Needle& needle : filter->regexPrefixes)
        got.emplace_back(needle.bytes().begin(), needle.bytes().end());
    }
    EXPECT_EQ(got, c.literals) << toUtf8(c.pattern);
  }
}

TEST(RecordByteFilterTest, NeedlesFollowTheConditionsCase) {
  const FormatContext text = makeFormatContext(kFormatText, {}, {});
  auto anyCase = filterOf(Node::textNode(u"error", false), text);
  auto exact = filterOf(Node::textNode(u"error", true), text);
  ASSERT_TRUE(anyCase && exact);
  for (std::string_view line : {"ERROR here", "an Error", "error"}) {
    EXPECT_FALSE(anyCase->rejects(filterBytesOf(line))) << line;
    // The exact needle must reject "ERROR here" and "an Error" and pass "error", while the needle
    // without case passes all three.
    EXPECT_EQ(exact->rejects(filterBytesOf(line)), line != "error") << line;
  }
}

TEST(RecordByteFilterTest, ColumnTestsOfDelimitedLines) {
  // The header line supplies the column names that the conditions below refer to, so status is the
  // second column and message the third.
  const FormatContext csv = makeFormatContext(kFormatCsv, u"time,status,message\n1,200,ok\n", {});
  ASSERT_EQ(csv.columnNames.size(), 3u);
  struct Case {
    std::u16string condition;
    std::string_view line;
    bool rejected;
  };
  // A line is rejected only if its column was found and its value fails: in "1,404,x" the status
  // 404 is below 500. "di" fails startswith because it is shorter than "disk". A value that cannot
  // be read from the bytes with certainty passes.
  const Case kCases[] = {
      {u"status >= 500", "1,404,x", true},
      {u"status >= 500", "1,500,x", false},
      {u"status >= 500", "1,503,x", false},
      {u"status >= 500", "1,5xx,x", false},      // not a number: decided by the full test
      {u"status >= 500", "1,\"404\",x", false},  // quoted lines always pass
      {u"status >= 500", "1", false},            // no such column in the line
      {u"STATUS = 200", "1,201,x", true},        // names ignore case
      {u"message contains Disk", "1,2,the disk", true},
      {u"message != ok", "1,2,ok", true},
      {u"message endswith full", "1,2,disk full", false},
      {u"message startswith disk", "1,2,di", true},
  };
  for (const auto& c : kCases) {
    auto filter = filterOf(Node::group({field(c.condition)}), csv);
    ASSERT_TRUE(filter) << c.line;
    EXPECT_EQ(filter->rejects(filterBytesOf(c.line)), c.rejected) << c.line;
  }
  auto anyCase = filterOf(Node::group({field(u"message contains Disk", false)}), csv);
  EXPECT_FALSE(anyCase->rejects(filterBytesOf("1,2,the DISK")));
  EXPECT_FALSE(anyCase->rejects(filterBytesOf("1,2,\xC3\x89")));       // beyond ASCII: decides nothing
  EXPECT_FALSE(filterOf(Node::group({field(u"severity = x")}), csv));  // a role, not a column

  // A backslash may escape a delimiter: the bytes alone cannot tell the columns apart.
  FormatContext escaped = csv;
  escaped.escape = EscapeMode::Backslash;
  EXPECT_FALSE(filterOf(Node::group({field(u"status >= 500")}), escaped));
}

TEST(RecordByteFilterTest, W3cDirectivesAndShortLinesPass) {
  // The column names come from the #Fields directive: after it, sc-status is the fourth value of a
  // line, 200 in the sample.
  const FormatContext w3c = makeFormatContext(
      kFormatIis, u"#Fields: date time cs-method sc-status\n2024-01-01 00:00:00 GET 200\n", {});
  auto filter = filterOf(Node::group({field(u"sc-status >= 500")}), w3c);
  ASSERT_TRUE(filter);
  // A directive names columns and holds no values, so the condition must not be tried on it.
  EXPECT_FALSE(filter->rejects(filterBytesOf("#Fields: date time cs-method sc-status")));
  EXPECT_FALSE(filter->rejects(filterBytesOf("2024-01-01 00:00:00 GET")));  // a column missing
  EXPECT_TRUE(filter->rejects(filterBytesOf("2024-01-01 00:00:00 GET 200")));
  EXPECT_FALSE(filter->rejects(filterBytesOf("2024-01-01 00:00:00 GET 502")));
  // No column of the directive is called timestamp, so there is nothing to compare in the bytes.
  EXPECT_FALSE(filterOf(Node::group({field(u"timestamp >= 5")}), w3c));
}

// A custom format that reads level, host and message out of each line with one pattern.
FormatDefinition customLineFormat() {
  FormatDefinition d;
  d.id = u"ops.lines";
  // "INFO web01 started" gives level INFO, host web01 and msg "started".
  d.envelope = u"^(?<level>\\w+) (?<host>\\S+) (?<msg>.*)$";
  // The id doubles as the name of the capture group in the envelope. The third field is called
  // msg, so a condition on "message" can reach it by its role alone.
  for (const auto& [id, role] :
       {std::pair{u"level", SemanticRole::Severity}, std::pair{u"host", SemanticRole::Host},
        std::pair{u"msg", SemanticRole::Message}}) {
    FieldDefinition field;
    field.id = id;
    field.groupName = id;
    field.role = role;
    d.fields.push_back(field);
  }
  return d;
}

// Takes the definition by value, so a test can build several contexts from one definition, as the
// mapped one below is used twice.
FormatContext customContextOf(FormatDefinition definition) {
  FormatContext context = makeFormatContext(kFormatCustom, u"", {});
  context.attachCustomFormat(checkFormatProfile(std::move(definition)), u"");
  return context;
}

TEST(RecordByteFilterTest, ACustomFormatsFieldValueIsANeedleWhenTheLineHoldsItUnchanged) {
  const FormatContext format = customContextOf(customLineFormat());
  // The pattern copies the host out of the line as it stands, so a line whose host equals web01
  // must hold those bytes somewhere.
  auto filter = filterOf(field(u"host = web01"), format);
  ASSERT_TRUE(filter);
  ASSERT_EQ(filter->needles.size(), 1u);
  EXPECT_TRUE(filter->rejects(filterBytesOf("INFO web02 started")));
  EXPECT_FALSE(filter->rejects(filterBytesOf("INFO web01 started")));
  // A role key names the field with that role; without case the needle ignores case too.
  auto byRole = filterOf(field(u"host startswith WEB", false), format);
  ASSERT_TRUE(byRole);
  EXPECT_FALSE(byRole->rejects(filterBytesOf("INFO web01 started")));

  FormatDefinition mapped = customLineFormat();
  // fields[1] is the host. With w1 mapped to web01, a line saying "INFO w1 started" can satisfy
  // the condition without holding the bytes web01, so no needle may be made.
  mapped.fields[1].values = {{u"w1", u"web01"}};
  EXPECT_FALSE(filterOf(field(u"host = web01"), customContextOf(mapped)));
  EXPECT_TRUE(filterOf(field(u"level = ERROR"), customContextOf(mapped)));  // another field: still a needle
  FormatDefinition typed = customLineFormat();
  // A single record type, even one that is the fallback, is enough to give up the needle.
  typed.recordTypes.emplace_back().id = u"any";
  typed.recordTypes.back().fallback = true;
  EXPECT_FALSE(filterOf(field(u"host = web01"), customContextOf(typed)));
  FormatDefinition multiline = customLineFormat();
  // A record may now span several lines, and the value need not stand on the line being filtered.
  multiline.framing.kind = FramingKind::Multiline;
  multiline.framing.recordStart = u"^\\w+ ";
  EXPECT_FALSE(filterOf(field(u"host = web01"), customContextOf(multiline)));
  // A host other than web01 is found on lines without those bytes, so a needle would drop the very
  // lines wanted.
  EXPECT_FALSE(filterOf(field(u"host != web01"), format));
  // An exists condition has no value to look for.
  EXPECT_FALSE(filterOf(field(u"host exists"), format));
}

// Random lines and conditions: whatever the filter rejects, the parsed record must fail the condition.
TEST(RecordByteFilterTest, ACustomFormatsNeedleNeverDropsALineTheConditionAccepts) {
  const FormatContext format = customContextOf(customLineFormat());
  // The fixed seed gives the same conditions and lines on each run, so a failure can be repeated.
  std::mt19937 random(20261215);
  // Pieces with letters in both cases, and the two non-ASCII letters whose lower case is ASCII.
  const std::u16string pieces[] = {u"web", u"WEB",    u"01",     u"Ki", u"k",
                                   u"I",   u"\u0130", u"\u212A", u"-",  u"x"};
  // Joins between one and the given number of pieces, so the text is never empty.
  const auto pick = [&](int most) {
    std::u16string text;
    const int count = 1 + static_cast<int>(random() % static_cast<unsigned>(most));
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    return text;
  };
  const FieldConditionOp ops[] = {FieldConditionOp::Equals, FieldConditionOp::Contains,
                                  FieldConditionOp::StartsWith, FieldConditionOp::EndsWith};
  const char16_t* fields[] = {u"host", u"level", u"message", u"HOST"};
  int filtered = 0;
  int accepted = 0;
  ParsedRecord record;
  for (int round = 0; round < 400; ++round) {
    FieldCondition condition;
    condition.field = fields[random() % std::size(fields)];
    condition.op = ops[random() % std::size(ops)];
    condition.value = pick(3);
    condition.matchCase = random() % 2 == 0;
    const auto filter = filterOf(Node::fromCondition(condition, condition.matchCase), format);
    // Some conditions yield no filter and prove nothing here; the count of the others is checked
    // at the end.
    if (!filter) continue;
    ++filtered;
    for (int line = 0; line < 50; ++line) {
      const std::u16string text = u"INFO" + pick(2) + u" " + pick(4) + u" said " + pick(3);
      const std::string bytes = toUtf8(text);
      // A level that is not all word characters leaves the line unparsed, and no condition holds on it.
      const bool holds = format.parseLine(text, record) && condition.test(record);
      accepted += holds ? 1 : 0;
      // The check runs one way: a line that fails the condition may pass the filter, which costs
      // time but loses no result.
      if (filter->rejects(filterBytesOf(bytes))) {
        EXPECT_FALSE(holds) << toUtf8(condition.field) << " " << toUtf8(condition.value) << " on " << bytes;
      }
    }
  }
  // Guards against a test that passes by doing nothing: without these floors, a filter that was
  // never built or a condition that never held would go unnoticed.
  EXPECT_GT(filtered, 100);
  EXPECT_GT(accepted, 50);
}

}  // namespace
}  // namespace qv
