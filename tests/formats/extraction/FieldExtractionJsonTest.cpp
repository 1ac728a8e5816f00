/*
 * Checks that field extractions survive the way to JSON and back, and that bad input is refused
 * with an exact message. writeFieldExtraction appends one object to a writer; readFieldExtractions
 * takes parsed JSON, as a list or a single object, and gives either the extractions or a problem
 * text that begins with the key passed in.
 */
#include "formats/extraction/FieldExtractionJson.h"

#include <gtest/gtest.h>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

TEST(FieldExtractionJsonTest, RoundTripsThroughJson) {
  FieldExtraction extraction;
  extraction.input = ExtractionInput::Message;
  extraction.extract = ExtractionMethod::Regex;
  extraction.pattern = u"id=(?<id>\\d+)";
  extraction.group = u"id";
  extraction.caseSensitive = true;
  extraction.index = 3;
  // The largest number the reader accepts; 1000001 is refused in the test below.
  extraction.length = 1'000'000;
  extraction.normalize = {{NormalizeOp::RemovePrefix, u"T-"}, {NormalizeOp::Number, u""}};
  JsonWriter writer;
  // The brackets are added by hand, but no comma is: the writer must separate the two objects
  // itself and put nothing before the first.
  writer.text += u'[';
  writeFieldExtraction(writer, extraction);
  writeFieldExtraction(writer, FieldExtraction{});
  writer.text += u']';

  const auto checked = readFieldExtractions(test::parsedJson(writer.text), u"key");
  ASSERT_TRUE(checked) << toUtf8(checked.problem());
  // Refers into checked, which therefore has to stay alive for the checks below.
  const std::vector<FieldExtraction>& read = *checked;
  ASSERT_EQ(read.size(), 2u);
  const FieldExtraction& back = read[0];
  EXPECT_EQ(back.input, ExtractionInput::Message);
  EXPECT_EQ(back.extract, ExtractionMethod::Regex);
  EXPECT_EQ(back.pattern, extraction.pattern);
  EXPECT_EQ(back.group, u"id");
  EXPECT_TRUE(back.caseSensitive);
  EXPECT_EQ(back.index, 3u);
  EXPECT_EQ(back.length, 1'000'000u);
  ASSERT_EQ(back.normalize.size(), 2u);
  EXPECT_EQ(back.normalize[0].text, u"T-");
  EXPECT_EQ(back.normalize[1].op, NormalizeOp::Number);
  EXPECT_EQ(read[1].extract, ExtractionMethod::Whole);
  EXPECT_FALSE(read[1].caseSensitive);

  // A single object is read as a list of one, and its "name" fills the field when no "field" is
  // given.
  const auto one =
      readFieldExtractions(test::parsedJson(u"{\"name\":\"url\",\"extract\":\"pathSegment\"}"), u"k");
  ASSERT_TRUE(one) << toUtf8(one.problem());
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ(one->front().field, u"url");
}

TEST(FieldExtractionJsonTest, RefusesUnknownNamesAndBadNumbers) {
  // The limits are inclusive. Five empty normalizations are refused for their number, not their
  // content, and one bad element refuses the whole list, even after a good one.
  const std::pair<std::u16string_view, std::u16string_view> kCases[] = {
      {u"{\"input\":\"body\"}", u"groupBy: unknown input \"body\""},
      {u"{\"extract\":\"json\"}", u"groupBy: unknown extractor \"json\""},
      {u"{\"normalize\":[{\"op\":\"reverse\"}]}", u"groupBy: unknown normalization \"reverse\""},
      {u"{\"index\":1000001}", u"groupBy: \"index\" must be a whole number from 0 to 1000000"},
      {u"{\"length\":-1}", u"groupBy: \"length\" must be a whole number from 0 to 1000000"},
      {u"{\"normalize\":[{},{},{},{},{}]}", u"groupBy: at most 4 normalizations are allowed"},
      {u"[{\"field\":\"a\"},7]", u"groupBy: a field extraction must be an object"},
  };
  for (const auto& [json, message] : kCases) {
    const auto read = readFieldExtractions(test::parsedJson(json), u"groupBy");
    ASSERT_FALSE(read) << toUtf8(json);
    EXPECT_EQ(read.problem(), message) << toUtf8(json);
  }
}

}  // namespace
}  // namespace qv
