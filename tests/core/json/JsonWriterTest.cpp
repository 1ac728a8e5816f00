/*
 * Writes texts, numbers and whole trees with the JSON writers and parses the result again, so that
 * writers and parsers are checked against each other. The texts in kTexts feed the round trips, so
 * a row added there passes through the UTF-16 writer, the node writer and the UTF-8 line writer.
 * JsonWriter leaves the outer braces to its caller, while JsonObjectWriter hands out a complete
 * object from finish(). Further tests pin the exact spelling of escapes, commas and indentation,
 * and the last two check plain number and identifier formats.
 */
#include "core/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/json/JobNumberText.h"
#include "core/json/JsonLines.h"
#include "core/json/JsonObjectWriter.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "support/protocol/JsonTreeMatch.h"

namespace qv {
namespace {

using qv::testing::sameTree;

// Texts that exercise every escaping rule of the writers.
const std::u16string kTexts[] = {
    u"",
    u"plain",
    u"tab\there, line\nfeed, return\r, quote\" and backslash\\",
    std::u16string(u"controls \x01\x08\x0c\x1f and nul ") + u'\0',
    u"delete \x7f slash / and \u00e9\u4e2d",
    u"pair \U0001F600, lone high \xD83D, lone low \xDE00",
    u"\\u0041 is not an escape here",
};

TEST(JsonWriterTest, WriterOutputReadsBackToTheSameValues) {
  JsonWriter writer;
  // The caller adds the braces straight to the text. The writer's own state covers just the commas
  // between members, so the opening brace must come before the first member.
  writer.text += u'{';
  // Each text serves as key and as value, so keys go through the escaping rules too. The prefix
  // keeps the key of the empty text from being empty.
  for (std::size_t i = 0; i < std::size(kTexts); ++i) writer.member(u"k" + kTexts[i], kTexts[i]);
  writer.numberMember(u"max", std::numeric_limits<std::uint64_t>::max());
  writer.intMember(u"min", std::numeric_limits<std::int64_t>::min());
  writer.boolMemberText(u"yes", true);
  writer.stringArrayMember(u"list", {kTexts[2], kTexts[5]});
  // The free functions get the same buffer and the same first flag, so they carry on the comma
  // state of the member calls before them. A separate flag would lose the comma in front of "no".
  json::appendBoolMember(writer.text, writer.first, u"no", false);
  json::appendTextMember(writer.text, writer.first, u"last", kTexts[3]);
  writer.text += u'}';

  const auto parsed = parseJson(writer.text, kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node) << toUtf8(parsed.error) << " at " << parsed.errorOffset;
  const JsonNode& root = *parsed.node;
  // The six members besides the texts are max, min, yes, list, no and last. The children keep the
  // order of writing, which the loop below relies on when it uses the table index.
  ASSERT_EQ(root.children.size(), std::size(kTexts) + 6);
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    EXPECT_EQ(root.children[i].key, u"k" + kTexts[i]) << i;
    EXPECT_EQ(root.children[i].kind, JsonKind::String) << i;
    EXPECT_EQ(root.children[i].text, kTexts[i]) << i;
  }
  // The node holds a number as its text, so the largest unsigned 64-bit value comes back digit for
  // digit. A detour through a double would round it.
  EXPECT_EQ(JsonNode::textAt(&root, {u"max"}), u"18446744073709551615");
  EXPECT_EQ(JsonNode::textAt(&root, {u"min"}), u"-9223372036854775808");
  EXPECT_EQ(JsonNode::textAt(&root, {u"yes"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&root, {u"no"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&root, {u"last"}), kTexts[3]);
  const JsonNode* list = JsonNode::find(&root, u"list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->children.size(), 2u);
  EXPECT_EQ(list->children[1].text, kTexts[5]);
}

TEST(JsonWriterTest, NodeWriterReadsBackToTheSameTree) {
  // These spellings would change if numbers were converted: 1.50 would lose its zero and
  // 18446744073709551616 is one above the unsigned 64-bit range. The leading zero of 012 is
  // accepted by this parser although the container scanner refuses "[01]". The tail added below
  // brings a repeated key and an empty key, and both must survive.
  std::u16string source = u"{\"numbers\":[0,-0,1.50,012,1e21,-12.5E-3,18446744073709551616],\"texts\":[";
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    if (i > 0) source += u',';
    json::appendQuoted(source, kTexts[i]);
  }
  source += u"],\"nested\":{\"a\":[{},[],{\"b\":[null,true,false]}],\"a\":\"dup\"},\"\":\"\"}";
  const auto original = parseJson(source, kDefaultJsonLimits);
  ASSERT_TRUE(original.node) << toUtf8(original.error) << " at " << original.errorOffset;

  for (const bool indent : {false, true}) {
    std::u16string written;
    // The layout may change the text but not the tree, so the compact and the indented form are
    // both compared with the original by structure instead of by characters.
    JsonNode::write(written, *original.node, 3, 0, indent);
    const auto reread = parseJson(written, kDefaultJsonLimits);
    ASSERT_TRUE(reread.node) << toUtf8(written);
    EXPECT_TRUE(sameTree(*original.node, *reread.node)) << "indent " << indent;
  }
  // Numbers keep their spelling; compact text is stable.
  const std::u16string compact = JsonNode::toText(*original.node);
  EXPECT_NE(compact.find(u"[0,-0,1.50,012,1e21,-12.5E-3,18446744073709551616]"), std::u16string::npos);
  // Writing a parsed compact text must give the same text again, so that repeated loading and
  // saving does not alter it.
  EXPECT_EQ(JsonNode::toText(*parseJson(compact, kDefaultJsonLimits).node), compact);
}

TEST(JsonWriterTest, ObjectWriterLinesReadBackToTheSameValues) {
  JsonObjectWriter writer;
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    writer.addText("k" + std::to_string(i), kTexts[i]);
  }
  // This overload takes UTF-8 bytes, whereas addText takes UTF-16 and converts it. The two bytes
  // of the accented letter must pass through without an escape.
  writer.member("raw", "bytes \xc3\xa9 kept");
  writer.intMember("min", std::numeric_limits<std::int64_t>::min());
  writer.intMember("max", std::numeric_limits<std::int64_t>::max());
  writer.boolMember("flag", true);
  const std::string line = writer.finish();

  const auto flat = parseFlatJsonObject(line, true);
  ASSERT_TRUE(flat) << flat.error().context << ": " << line;
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    // Lone surrogates cannot be stored in UTF-8; they come back as U+FFFD.
    EXPECT_EQ(jsonLineText(*flat, "k" + std::to_string(i)), utf16ToUtf8(kTexts[i])) << i;
  }
  EXPECT_EQ(jsonLineText(*flat, "raw"), "bytes \xc3\xa9 kept");
  // Both ends of the signed 64-bit range must come back exactly, which rules out reading them
  // through a double.
  EXPECT_EQ(jsonLineInteger(*flat, "min"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(jsonLineInteger(*flat, "max"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(flat->at("flag").kind, FlatJsonValue::Kind::Flag);
  EXPECT_TRUE(flat->at("flag").flag);

  // The same line must also suit the tree parser, once it is converted to UTF-16. Text 2 holds
  // tab, line feed, return, quote and backslash but no lone surrogate, so it can be compared with
  // its source unchanged.
  const auto tree = parseJson(utf8ToUtf16(line), kDefaultJsonLimits);
  ASSERT_TRUE(tree.node);
  EXPECT_EQ(JsonNode::textAt(&*tree.node, {u"k2"}), kTexts[2]);
}

TEST(JsonWriterTest, EscapesEachCharacterByItsWritersRule) {
  // The five units separate the rules: the tab has a short escape, U+0001 needs the long form, and
  // slash and accented letter stay as they are. The writers differ at U+007F, which JsonWriter and
  // JsonNode leave raw and JsonObjectWriter escapes.
  const std::u16string text = u"\t\x01\x7f/\u00e9";
  JsonWriter wide;
  wide.string(text);
  EXPECT_EQ(wide.text, u"\"\\t\\u0001\x7f/\u00e9\"");

  JsonObjectWriter narrow;
  narrow.addText("k", text);
  EXPECT_EQ(narrow.finish(), "{\"k\":\"\\t\\u0001\\u007f/\xc3\xa9\"}");

  JsonNode node;
  node.kind = JsonKind::String;
  node.text = text;
  EXPECT_EQ(JsonNode::toText(node), u"\"\\t\\u0001\x7f/\u00e9\"");

  // Stored texts keep their long forms and the line separators as they are; only answers differ there.
  JsonWriter stored;
  stored.string(u"\b\f\u2028");
  EXPECT_EQ(stored.text, u"\"\\u0008\\u000c\u2028\"");
  JsonObjectWriter journal;
  journal.addText("k", u"\b\f\u2028");
  EXPECT_EQ(journal.finish(), "{\"k\":\"\\u0008\\u000c\xe2\x80\xa8\"}");
}

// Members that write nothing must not touch the comma state. The empty text comes first and the
// empty list stands between two real members, so a wrongly placed comma would show in either spot.
TEST(JsonWriterTest, PlacesCommasBetweenMembersOnly) {
  JsonWriter writer;
  writer.text += u'{';
  writer.memberIfNotEmpty(u"skipped", u"");
  writer.member(u"a", u"1");
  writer.stringArrayMember(u"none", {});
  writer.stringArrayMember(u"list", {u"x", u"y", u"z"});
  writer.intMember(u"n", -5);
  writer.text += u'}';
  EXPECT_EQ(writer.text, u"{\"a\":\"1\",\"list\":[\"x\",\"y\",\"z\"],\"n\":-5}");

  JsonObjectWriter empty;
  EXPECT_EQ(empty.finish(), "{}");
}

TEST(JsonWriterTest, IndentsOneChildPerLine) {
  const auto parsed = parseJson(u"{\"a\":[1,{}],\"b\":[]}", kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node);
  std::u16string out;
  // The arguments ask for two blanks per level, starting at level 0. Empty containers stay on one
  // line, a blank follows the colon, and no line break ends the text.
  JsonNode::write(out, *parsed.node, 2, 0, true);
  EXPECT_EQ(out, u"{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": []\n}");

  const auto one = parseJson(u"{\"k\":1}", kDefaultJsonLimits);
  out.clear();
  JsonNode::write(out, *one.node, 2, 0, true);
  EXPECT_EQ(out, u"{\n  \"k\": 1\n}");
}

// An empty node name gives the bare number. Otherwise name, hyphen and number are joined, and a
// blank inside the name is kept.
TEST(JsonWriterTest, JobNumberNamesTheNodeOfAnotherInstance) {
  EXPECT_EQ(jobNumberText(u"", 7), u"7");
  EXPECT_EQ(jobNumberText(u"A", 7), u"A-7");
  EXPECT_EQ(jobNumberText(u"node 2", std::numeric_limits<std::uint64_t>::max()),
            u"node 2-18446744073709551615");
}

TEST(JsonWriterTest, FormatsIdentifiers) {
  std::array<std::uint8_t, 16> bytes{};
  EXPECT_EQ(formatIdUtf8(1, bytes), "0000000000000001-00000000000000000000000000000000");
  // The first and last byte show the order: bytes[0] appears right behind the hyphen as "ab" and
  // bytes[15] ends the text as "0c", with its leading zero. The number in front is padded to 16
  // lowercase digits.
  bytes[0] = 0xAB;
  bytes[15] = 0x0C;
  EXPECT_EQ(formatIdUtf8(0xFEDCBA9876543210, bytes), "fedcba9876543210-ab00000000000000000000000000000c");
}

}  // namespace
}  // namespace qv
