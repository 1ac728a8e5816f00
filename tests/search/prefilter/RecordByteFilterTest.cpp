#include "search/prefilter/RecordByteFilter.h"

#include <gtest/gtest.h>

#include "formats/profile/FormatContext.h"
#include "search/predicates/CompiledPredicate.h"

namespace qv {
namespace {

using Node = PredicateNode;

std::span<const std::uint8_t> filterBytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::shared_ptr<const RecordByteFilter> filterOf(const Node& tree, const FormatContext& format) {
  auto predicate = CompiledPredicate::compile(tree);
  EXPECT_TRUE(predicate);
  return predicate ? predicate->byteFilter(format) : nullptr;
}

Node field(std::u16string text, bool matchCase = true) {
  return Node::fromCondition(*parseFieldCondition(text), matchCase);
}

TEST(RecordByteFilterTest, OnlyRequiredLiteralsBecomeNeedles) {
  const FormatContext text = makeFormatContext(kFormatText, {}, {});
  EXPECT_FALSE(filterOf(Node::anyGroup({Node::textNode(u"a", true), Node::textNode(u"b", true)}), text));
  EXPECT_FALSE(filterOf(Node::group({Node::textNode(u"a", true), Node::timeRangeNode(1, {})}), text));
  EXPECT_FALSE(filterOf(Node::group({Node::textNode(u"disk", true, TextScope::record)}), text));
  EXPECT_FALSE(filterOf(Node::group({Node::textNode(u"\u00E9t\u00E9", true)}), text));
  EXPECT_FALSE(filterOf(Node::regexNode(u"full", false), text));  // no prefix without case
  EXPECT_FALSE(filterOf(Node::regexNode(u"(disk|drive) full", true), text));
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
  EXPECT_FALSE(filter->rejects(filterBytesOf("error: timeout after 5ms")));
}

TEST(RecordByteFilterTest, NeedlesFollowTheConditionsCase) {
  const FormatContext text = makeFormatContext(kFormatText, {}, {});
  auto anyCase = filterOf(Node::textNode(u"error", false), text);
  auto exact = filterOf(Node::textNode(u"error", true), text);
  ASSERT_TRUE(anyCase && exact);
  for (std::string_view line : {"ERROR here", "an Error", "error"}) {
    EXPECT_FALSE(anyCase->rejects(filterBytesOf(line))) << line;
    EXPECT_EQ(exact->rejects(filterBytesOf(line)), line != "error") << line;
  }
}

TEST(RecordByteFilterTest, ColumnTestsOfDelimitedLines) {
  const FormatContext csv = makeFormatContext(kFormatCsv, u"time,status,message\n1,200,ok\n", {});
  ASSERT_EQ(csv.columnNames.size(), 3u);
  struct Case {
    std::u16string condition;
    std::string_view line;
    bool rejected;
  };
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
  const FormatContext w3c = makeFormatContext(
      kFormatIis, u"#Fields: date time cs-method sc-status\n2024-01-01 00:00:00 GET 200\n", {});
  auto filter = filterOf(Node::group({field(u"sc-status >= 500")}), w3c);
  ASSERT_TRUE(filter);
  EXPECT_FALSE(filter->rejects(filterBytesOf("#Fields: date time cs-method sc-status")));
  EXPECT_FALSE(filter->rejects(filterBytesOf("2024-01-01 00:00:00 GET")));  // a column missing
  EXPECT_TRUE(filter->rejects(filterBytesOf("2024-01-01 00:00:00 GET 200")));
  EXPECT_FALSE(filter->rejects(filterBytesOf("2024-01-01 00:00:00 GET 502")));
  EXPECT_FALSE(filterOf(Node::group({field(u"timestamp >= 5")}), w3c));
}

}  // namespace
}  // namespace qv
