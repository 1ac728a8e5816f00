/*
 * Checks the JSON parser through its two entry points: parseJson, which returns a new tree or an
 * error text with an offset, and parseJsonInto, which fills a tree the caller owns and returns a
 * Status. Both are run on the same faulty texts and must agree on message and offset, while the
 * Status also separates exceeded limits from bad text. Further tests look at the nodes, lookups
 * and written text of successful parses. The last ones parse repeatedly into one tree, where the
 * result must match a fresh parse whatever the tree held before.
 */
#include "core/json/JsonParser.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/text/utf/Utf.h"
#include "support/protocol/JsonTreeMatch.h"

namespace qv {
namespace {

using qv::testing::sameTree;

// Wraps the inner text in depth arrays: depth 2 and "1" give [[1]]. The inner text therefore
// starts at an offset equal to depth, which the expected offsets rely on.
std::u16string nested(std::size_t depth, std::u16string_view inner) {
  return std::u16string(depth, u'[') + std::u16string(inner) + std::u16string(depth, u']');
}

TEST(JsonParserTest, KeepsItsLimitsWithTheirMessagesAndOffsets) {
  struct Case {
    std::u16string text;
    JsonLimits limits;
    std::u16string_view error;  // empty: parses
    std::uint64_t offset;
  };
  // The limits are text length, nesting depth and number of values, in that order. The length is
  // checked first and counts the trailing blank, hence offset 0. A depth fault is reported where a
  // value below the last allowed level starts: in the row with depth 1 that is the 1 at offset 10,
  // not the inner brace at 5. Containers count as values, so [1,2] has three and the fourth in
  // [1,2,3] is stopped at 5.
  const Case cases[] = {
      {u"[1,2]", {5, 128, 100}, u"", 0},
      {u"[1,2] ", {5, 128, 100}, u"Record too large to inspect", 0},
      {nested(128, u"1"), {1'048'576, 128, 1000}, u"", 0},
      {nested(129, u"1"), {1'048'576, 128, 1000}, u"Nesting too deep", 129},
      {u"{\"a\":{\"b\":1}}", {100, 1, 100}, u"Nesting too deep", 10},
      {u"[1,2]", {100, 128, 3}, u"", 0},
      {u"[1,2,3]", {100, 128, 3}, u"Too many values", 5},
      {u"{\"k\":1,\"l\":2}", {100, 128, 2}, u"Too many values", 11},  // keys are not counted
  };
  for (const auto& c : cases) {
    const auto result = parseJson(c.text, c.limits);
    EXPECT_EQ(result.error, c.error) << toUtf8(c.text);
    EXPECT_EQ(result.node.has_value(), c.error.empty()) << toUtf8(c.text);
    if (!c.error.empty()) {
      EXPECT_EQ(result.errorOffset, c.offset) << toUtf8(c.text);
      // The limits are told apart from faults of the text by the error's kind.
      JsonNode root;
      std::uint64_t stoppedAt = 0;
      const Status parsed = parseJsonInto(c.text, c.limits, root, &stoppedAt);
      ASSERT_FALSE(parsed) << toUtf8(c.text);
      EXPECT_EQ(parsed.error().kind, ErrorKind::LimitExceeded) << toUtf8(c.text);
      EXPECT_EQ(jsonParseMessage(parsed.error()), c.error) << toUtf8(c.text);
      EXPECT_EQ(stoppedAt, c.offset) << toUtf8(c.text);
    }
  }
}

// Expects the same message and offset from both entry points for texts that are not valid JSON,
// and ErrorKind::InvalidData as the kind, where exceeded limits give LimitExceeded.
TEST(JsonParserTest, ReportsEachFaultWithWhereItStopped) {
  struct Case {
    std::u16string_view text;
    std::u16string_view error;
    std::uint64_t offset;
  };
  constexpr Case kCases[] = {
      {u"", u"Unexpected end of JSON", 0},
      {u" \t\r\n", u"Unexpected end of JSON", 4},
      {u"[", u"Unexpected end of JSON", 1},
      {u"{\"a\":", u"Unexpected end of JSON", 5},
      {u"{} x", u"Unexpected data after JSON value", 3},
      {u"12abc", u"Unexpected data after JSON value", 2},
      {u"{\"a\":1,}", u"Expected string", 7},
      {u"{1:2}", u"Expected string", 1},
      {u"[1,]", u"Unexpected character", 3},
      {u"TRUE", u"Unexpected character", 0},
      {u"[tru]", u"Unexpected character", 1},
      {u"[1 2]", u"Expected ',' or ']'", 3},
      {u"[12abc]", u"Expected ',' or ']'", 3},
      {u"[1", u"Expected ',' or ']'", 2},
      {u"{\"a\" 1}", u"Expected ':'", 5},
      {u"{\"a\":1 \"b\":2}", u"Expected ',' or '}'", 7},
      {u"{\"a\":1", u"Expected ',' or '}'", 6},
      {u"\"a\x01\"", u"Control character in string", 2},
      {u"\"abc", u"Unterminated string", 4},
      {u"\"ab\\", u"Unterminated string", 4},
      {u"\"\\u12\"", u"Bad \\u escape", 1},
      {u"\"\\u00g0\"", u"Bad \\u escape", 1},
      {u"\"\\x\"", u"Bad escape sequence", 1},
      {u"-", u"Invalid number", 1},
      {u"-a", u"Invalid number", 1},
      {u"1.", u"Invalid number", 2},
      {u"1.e5", u"Invalid number", 2},
      {u"1e+", u"Invalid number", 3},
  };
  for (const auto& c : kCases) {
    const auto result = parseJson(c.text, kDefaultJsonLimits);
    EXPECT_FALSE(result.node.has_value()) << toUtf8(c.text);
    EXPECT_EQ(result.error, c.error) << toUtf8(c.text);
    EXPECT_EQ(result.errorOffset, c.offset) << toUtf8(c.text);

    JsonNode root;
    std::uint64_t stoppedAt = 0;
    const Status parsed = parseJsonInto(c.text, kDefaultJsonLimits, root, &stoppedAt);
    ASSERT_FALSE(parsed) << toUtf8(c.text);
    EXPECT_EQ(parsed.error().kind, ErrorKind::InvalidData) << toUtf8(c.text);
    EXPECT_EQ(parsed.error().code, 0u);
    // The context starts with "parseJson: " even though parseJsonInto was called; jsonParseMessage
    // returns the sentence without that prefix.
    EXPECT_EQ(utf8ToUtf16(parsed.error().context), u"parseJson: " + std::u16string(c.error))
        << toUtf8(c.text);
    EXPECT_EQ(stoppedAt, c.offset) << toUtf8(c.text);
  }
  // An error that does not come from the parser yields an empty message, so callers can tell the
  // two apart.
  EXPECT_EQ(jsonParseMessage(makeError(ErrorKind::InvalidData, "readFileBytes")), u"");
}

// Checks every node of one text against offsets counted by hand with the ruler below. Start
// offsets are inclusive and end offsets exclusive.
TEST(JsonParserTest, BuildsNodesWithTextsAndOffsets) {
  //                      0         1         2         3         4
  //                      0123456789012345678901234567890123456789012345
  const std::u16string text = u" {\"k\": [012, \"x\\ty\", true, null], \"k\" :-0.5E+3} ";
  const auto result = parseJson(text, kDefaultJsonLimits);
  ASSERT_TRUE(result.node) << toUtf8(result.error);
  const JsonNode& root = *result.node;
  EXPECT_EQ(root.kind, JsonKind::Object);
  EXPECT_FALSE(root.hasKey);
  EXPECT_EQ(root.valueStart, 1u);
  // The text ends with one blank, which does not belong to the root value.
  EXPECT_EQ(root.valueEnd, text.size() - 1);
  ASSERT_EQ(root.children.size(), 2u);  // the duplicate key is kept

  const JsonNode& array = root.children[0];
  EXPECT_TRUE(array.hasKey);
  EXPECT_EQ(array.key, u"k");
  // Key offsets include the quotes: 2 to 5 covers three characters although the key is one
  // character long.
  EXPECT_EQ(array.keyStart, 2u);
  EXPECT_EQ(array.keyEnd, 5u);
  EXPECT_EQ(array.valueStart, 7u);
  EXPECT_EQ(array.valueEnd, 32u);
  ASSERT_EQ(array.children.size(), 4u);
  struct Element {
    JsonKind kind;
    std::u16string_view text;
    std::uint32_t start, end;
  };
  // Offsets refer to the source and not to the decoded text: the string takes six characters from
  // 13 to 19, quotes and escape included, while its text has three. The leading zero of 012 is
  // accepted and kept.
  constexpr Element kElements[] = {{JsonKind::Number, u"012", 8, 11},
                                   {JsonKind::String, u"x\ty", 13, 19},
                                   {JsonKind::Boolean, u"true", 21, 25},
                                   {JsonKind::Null, u"null", 27, 31}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(array.children[i].kind, kElements[i].kind) << i;
    EXPECT_EQ(array.children[i].text, kElements[i].text) << i;
    EXPECT_EQ(array.children[i].valueStart, kElements[i].start) << i;
    EXPECT_EQ(array.children[i].valueEnd, kElements[i].end) << i;
    EXPECT_FALSE(array.children[i].hasKey) << i;
  }

  const JsonNode& number = root.children[1];
  EXPECT_EQ(number.kind, JsonKind::Number);
  EXPECT_EQ(number.text, u"-0.5E+3");  // as written, never converted
  EXPECT_EQ(number.keyStart, 34u);
  EXPECT_EQ(number.keyEnd, 37u);
  // The key ends at 37, and the blank and the colon after it are part of neither range.
  EXPECT_EQ(number.valueStart, 39u);

  // With two members named "k" both lookups return the first one. Names are compared with their
  // case, and a null start node gives a null result.
  EXPECT_EQ(JsonNode::find(&root, u"k"), &array);
  EXPECT_EQ(JsonNode::member(root, u"k"), &array);
  EXPECT_EQ(JsonNode::find(&root, u"K"), nullptr);
  EXPECT_EQ(JsonNode::find(&array, u""), nullptr);
  EXPECT_EQ(JsonNode::member(array, u""), nullptr);  // elements have no key
  EXPECT_EQ(JsonNode::find(nullptr, u"k"), nullptr);
}

TEST(JsonParserTest, KeepsEscapedCodeUnitsAsTheyAre) {
  struct Case {
    std::u16string_view text;
    std::u16string_view value;
  };
  // Escaped digits may be upper or lower case. Two escapes that form a surrogate pair stay two
  // neighbouring code units, which is how UTF-16 stores U+1F600, so nothing has to be combined.
  constexpr Case kCases[] = {
      {u"\"\\uD83D\"", u"\xD83D"},  // a lone high surrogate stays a single unit
      {u"\"\\ud83d\\ude00\"", u"\U0001F600"},
      {u"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", u"\"\\/\b\f\n\r\t"},
      {u"\"caf\u00e9 \\u00E9\"", u"caf\u00e9 \u00e9"},
  };
  for (const auto& c : kCases) {
    const auto result = parseJson(c.text, kDefaultJsonLimits);
    ASSERT_TRUE(result.node) << toUtf8(c.text) << ": " << toUtf8(result.error);
    EXPECT_EQ(result.node->text, c.value) << toUtf8(c.text);
  }
}

// textAt returns numbers and booleans as text, but gives an empty text for null and for objects,
// so an empty answer does not prove that a member is missing.
TEST(JsonParserTest, LooksUpPathsAndTexts) {
  const auto result = parseJson(u"{\"a\":{\"b\":{\"c\":\"deep\",\"n\":5,\"t\":false,\"z\":null,\"o\":{}}}}",
                                kDefaultJsonLimits);
  ASSERT_TRUE(result.node);
  // The pointer leads into result, which must stay alive for the lookups below.
  const JsonNode* root = &*result.node;
  EXPECT_EQ(JsonNode::textAt(root, {u"a", u"b", u"c"}), u"deep");
  EXPECT_EQ(JsonNode::textAt(root, {u"a", u"b", u"n"}), u"5");
  EXPECT_EQ(JsonNode::textAt(root, {u"a", u"b", u"t"}), u"false");
  EXPECT_EQ(JsonNode::textAt(root, {u"a", u"b", u"z"}), u"");  // null has no text for readers
  EXPECT_EQ(JsonNode::textAt(root, {u"a", u"b", u"o"}), u"");
  // A missing step in the middle ends the search with null, while an empty path returns the start
  // node itself.
  EXPECT_EQ(JsonNode::findPath(root, {u"a", u"x", u"c"}), nullptr);
  EXPECT_EQ(JsonNode::findPath(root, {}), root);
}

// The parser and the tree must cope with any depth a caller allows, without recursion.
TEST(JsonParserTest, DeepNestingNeverExhaustsTheStack) {
  constexpr std::size_t kDepth = 1'000'000;
  const std::u16string deep = nested(kDepth, u"0");

  // The depth limit must stop this text early: with 128 levels allowed the fault comes at offset
  // 129, long before the end of the million brackets.
  const auto refused = parseJson(deep, {deep.size(), 128, 10'000'000});
  EXPECT_EQ(refused.error, u"Nesting too deep");
  EXPECT_EQ(refused.errorOffset, 129u);

  // The length limit is exactly the text's size and the value limit lies above the 1,000,001
  // values, so neither can end this parse.
  const JsonLimits unbounded{deep.size(), std::numeric_limits<std::uint64_t>::max(), 10'000'000};
  auto accepted = parseJson(deep, unbounded);
  ASSERT_TRUE(accepted.node) << toUtf8(accepted.error);
  EXPECT_EQ(JsonNode::toText(*accepted.node), deep);
  std::u16string pretty;
  // The text has 2,000,001 characters and the laid-out form 4,000,001. The exact difference also
  // shows that these arguments add no indentation.
  JsonNode::write(pretty, *accepted.node, 0, 0, true);
  EXPECT_EQ(pretty.size(), deep.size() + 2 * kDepth);  // a line feed before each element and closer
  accepted.node.reset();                               // destroying a deep tree must not recurse either
}

// Parses one text after another into the same tree, with members changing between arrays, objects
// and scalars, so that leftovers of an earlier shape would show up in the comparison.
TEST(JsonParserTest, ReusedTreeMatchesAFreshParse) {
  const std::u16string_view texts[] = {
      u"{\"a\":[1,2,{\"b\":[true,false,null]}],\"c\":\"long enough to allocate its buffer\",\"d\":{}}",
      u"[{\"a\":1},\"s\",[[[]]]]",
      u"{\"a\":[3],\"c\":{\"x\":\"y\"}}",
      u"\"scalar\"",
      u"{\"a\":[1,2,3,4,5,6,7,8],\"c\":[{\"k\":\"v\"}],\"d\":1}",
      u"[]",
  };
  JsonNode reused;
  for (const auto text : texts) {
    ASSERT_TRUE(parseJsonInto(text, kDefaultJsonLimits, reused)) << toUtf8(text);
    const auto fresh = parseJson(text, kDefaultJsonLimits);
    ASSERT_TRUE(fresh.node);
    EXPECT_TRUE(sameTree(reused, *fresh.node)) << toUtf8(text);
    // The texts contain no blanks outside strings, so the compact output must equal the input
    // exactly.
    EXPECT_EQ(JsonNode::toText(reused), text);
    // Offsets are refreshed too.
    if (!reused.children.empty()) {
      // The scalar and the empty array have no children, and calling back() on an empty vector is
      // undefined, hence the condition around this.
      EXPECT_EQ(reused.children.back().valueEnd, fresh.node->children.back().valueEnd) << toUtf8(text);
      EXPECT_EQ(reused.children.back().keyStart, fresh.node->children.back().keyStart) << toUtf8(text);
    }
  }
  // A failed parse in between leaves nothing behind that the next one could show.
  ASSERT_FALSE(parseJsonInto(u"{\"a\":[1,2,", kDefaultJsonLimits, reused));
  // The failed parse stopped inside an unfinished array under "a"; the new tree must contain "b"
  // and nothing else.
  ASSERT_TRUE(parseJsonInto(u"{\"b\":0}", kDefaultJsonLimits, reused));
  EXPECT_EQ(JsonNode::toText(reused), u"{\"b\":0}");
}

// Nodes a parse drops (shorter containers, containers turned scalars) are handed to later parses with
// their old keys, texts and children still allocated: none of that may show in the new tree.
TEST(JsonParserTest, DroppedNodesServeLaterParsesWithoutTheirOldContent) {
  const std::u16string_view texts[] = {
      u"{\"a\":{\"b\":{\"c\":[1,\"two is a long text\"]}},\"d\":[{\"e\":\"long enough to "
      u"allocate\"},[true]]}",
      u"{\"a\":1}",
      u"[[{\"x\":[]}],{\"y\":\"z\"},[1,[2,{\"deeper\":{\"still\":null}}]],\"tail text long enough\"]",
      u"[0]",
      u"{\"k1\":{},\"k2\":[],\"k3\":{\"n\":-1.5e3},\"k4\":\"v\",\"k5\":[[],[[]]],\"k6\":false}",
      u"null",
      u"[{\"a\":[1,2,3]},{\"b\":{\"c\":{}}},\"s\",\"t\",\"u\",\"v\",\"w\",\"x\"]",
  };
  JsonNode reused;
  // In the second round even the first text meets a tree and dropped nodes from all the other
  // shapes, which the first round could not offer it.
  for (int round = 0; round < 2; ++round) {
    for (const auto text : texts) {
      ASSERT_TRUE(parseJsonInto(text, kDefaultJsonLimits, reused)) << toUtf8(text);
      const auto fresh = parseJson(text, kDefaultJsonLimits);
      ASSERT_TRUE(fresh.node);
      EXPECT_TRUE(sameTree(reused, *fresh.node)) << toUtf8(text);
      EXPECT_EQ(JsonNode::toText(reused), text);
    }
  }
  // A tree deeper than the kept nodes can hold, dropped all at once, must not exhaust the stack either.
  const std::u16string deep = nested(200'000, u"0");
  // The depth is left unlimited because 200,000 levels are intended here, as is reusing these
  // limits for the small text below.
  const JsonLimits unbounded{deep.size(), std::numeric_limits<std::uint64_t>::max(), 10'000'000};
  ASSERT_TRUE(parseJsonInto(deep, unbounded, reused));
  // Replacing the deep tree with this small one drops almost all of its nodes in a single parse.
  ASSERT_TRUE(parseJsonInto(u"[1,[2]]", unbounded, reused));
  EXPECT_EQ(JsonNode::toText(reused), u"[1,[2]]");
  // Growing back to the full depth checks that nodes dropped just before can serve again without
  // harming the new tree.
  ASSERT_TRUE(parseJsonInto(deep, unbounded, reused));
  EXPECT_EQ(JsonNode::toText(reused), deep);
}

}  // namespace
}  // namespace qv
