/*
 * Exercises the two stages an analysis request passes through before it can run.
 * parseAnalysisRequest turns JSON into an AnalysisRequest with its defaults filled in, or into a
 * problem sentence. validateAnalysisRequest then turns a request into an aggregation, or refuses
 * it with a sentence of its own. The two stages word the same limits differently, so each has its
 * own table of expected texts. Validation is fed requests built directly in code, so its limits
 * are tested without the parser refusing the values first.
 */
#include "search/analysis/AnalysisRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "search/analysis/ValidateAnalysisRequest.h"
#include "support/base/CheckedProblem.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

TEST(AnalysisRequestTest, ReadsKeysNumberTopOrderAndBucket) {
  auto request = parseAnalysisRequest(
      test::parsedJson(uR"({"groupBy":["user",{"input":"text","extract":"after","text":"code="}],
                            "number":"ms","top":25,"order":"avg","bucket":"5m"})"));
  // The assertion comes before any dereference, since a refused request has no value to read; the
  // streamed problem text then says why parsing failed.
  ASSERT_TRUE(request) << toUtf8(test::problemOf(request));
  ASSERT_EQ(request->groupBy.size(), 2u);
  EXPECT_EQ(request->groupBy[0].mapping.field, u"user");
  EXPECT_EQ(request->groupBy[0].mapping.extract, ExtractionMethod::Whole);
  EXPECT_EQ(request->groupBy[1].mapping.input, ExtractionInput::Text);
  EXPECT_EQ(request->groupBy[1].mapping.extract, ExtractionMethod::After);
  ASSERT_TRUE(request->number);
  EXPECT_EQ(request->number->field, u"ms");
  EXPECT_EQ(request->top, 25u);
  EXPECT_EQ(request->order, AnalysisOrder::avg);
  // Bucket widths are held in ticks of 100 nanoseconds: 5 minutes is 5 * 60 * 10'000'000 =
  // 3'000'000'000.
  EXPECT_EQ(request->bucket, 3'000'000'000);

  // An empty object is a valid request. Its bucket of 0 means that no width was given, which is
  // why the table in the next test can use 0 as its mark for a refusal.
  auto defaults = parseAnalysisRequest(test::parsedJson(u"{}"));
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->groupBy.empty());
  EXPECT_FALSE(defaults->number);
  EXPECT_EQ(defaults->top, 10u);
  EXPECT_EQ(defaults->order, AnalysisOrder::count);
  EXPECT_EQ(defaults->bucket, 0);
}

TEST(AnalysisRequestTest, BucketTextsWithinOneSecondToOneDay) {
  struct Case {
    std::u16string_view text;
    std::int64_t ticks;  // 0: refused
  };
  // The accepted rows reach the same width through different units: 1440m, 24h and 1d are all
  // 864'000'000'000 ticks. The refused rows go just past a limit (86401s is one second over a day)
  // or break the form: a fraction, a capital unit, a missing number, a sign, an unknown unit.
  const Case cases[] = {
      {u"1s", 10'000'000},
      {u"90s", 900'000'000},
      {u"1440m", 864'000'000'000},
      {u"1d", 864'000'000'000},
      {u"24h", 864'000'000'000},
      {u"0000001s", 10'000'000},
      {u"0s", 0},
      {u"2d", 0},
      {u"1.5h", 0},
      {u"1H", 0},
      {u"s", 0},
      {u"86401s", 0},
      {u"12345678s", 0},
      {u"-1s", 0},
      {u"1w", 0},
  };
  for (const Case& c : cases) {
    const std::u16string json = u"{\"bucket\":\"" + std::u16string(c.text) + u"\"}";
    auto request = parseAnalysisRequest(test::parsedJson(json));
    if (c.ticks == 0) {
      ASSERT_FALSE(request) << toUtf8(c.text);
      // One sentence answers malformed and out-of-range texts alike, so the table needs no message
      // column.
      EXPECT_EQ(request.problem(),
                u"\"bucket\": a histogram bucket of 1 second to 1 day - \"1s\", \"30s\", \"1m\", \"5m\", "
                u"\"1h\", \"1d\"");
    } else {
      ASSERT_TRUE(request) << toUtf8(c.text) << ": " << toUtf8(test::problemOf(request));
      EXPECT_EQ(request->bucket, c.ticks) << toUtf8(c.text);
    }
  }
}

TEST(AnalysisRequestTest, TheFirstProblemOfARequestIsItsSentence) {
  struct Case {
    std::u16string_view json;
    std::u16string_view error;
  };
  // One character over the limit of 256. It is tested after the table because the table holds
  // string views, and a view of a concatenated temporary would dangle.
  const std::u16string longName(257, u'x');
  // Positions in the sentences count from 1, so the empty name in ["a",""] is reported as groupBy
  // 2. The twenty-digit top does not fit 64 bits and must end in the ordinary range sentence, not
  // wrap round to a number that passes.
  const Case cases[] = {
      {u"[]", u"an analysis request is a JSON object"},
      {uR"({"groupBy":"user"})", u"\"groupBy\": an array of at most 4 keys - field names or value mappings"},
      {uR"({"groupBy":["a","b","c","d","e"]})",
       u"\"groupBy\": an array of at most 4 keys - field names or value mappings"},
      {uR"({"groupBy":["a",""]})", u"groupBy 2: a field name of 1 to 256 characters"},
      {uR"({"groupBy":[7]})", u"groupBy 1: not a value mapping"},
      {uR"({"groupBy":[{"extract":"guess"}]})", u"groupBy 1: unknown extractor \"guess\""},
      {uR"({"number":""})", u"number: a field name of 1 to 256 characters"},
      {uR"({"number":[]})", u"number: not a value mapping"},
      {uR"({"top":0})", u"\"top\": 1 to 1000"},
      {uR"({"top":1001})", u"\"top\": 1 to 1000"},
      {uR"({"top":2.5})", u"\"top\": 1 to 1000"},
      {uR"({"top":"5"})", u"\"top\": 1 to 1000"},
      {uR"({"top":-3})", u"\"top\": 1 to 1000"},
      {uR"({"top":99999999999999999999})", u"\"top\": 1 to 1000"},
      {uR"({"order":"Count"})", u"\"order\": count, sum, max, min or avg"},
      {uR"({"order":"median"})", u"\"order\": count, sum, max, min or avg"},
      // The members are read in order: the key's fault is found before the order's.
      {uR"({"order":"x","groupBy":[""]})", u"groupBy 1: a field name of 1 to 256 characters"},
  };
  for (const Case& c : cases) {
    auto request = parseAnalysisRequest(test::parsedJson(c.json));
    ASSERT_FALSE(request) << toUtf8(c.json);
    ASSERT_TRUE(request.hasCause()) << toUtf8(c.json);
    // The error value is the same for each refused request; what went wrong is told by the problem
    // sentence alone.
    EXPECT_EQ(request.error(), makeError(ErrorKind::InvalidData, "analysis request"));
    EXPECT_EQ(request.problem(), c.error) << toUtf8(c.json);
  }
  EXPECT_EQ(test::problemOf(parseAnalysisRequest(test::parsedJson(u"{\"groupBy\":[\"" + longName + u"\"]}"))),
            u"groupBy 1: a field name of 1 to 256 characters");
}

// Sets the field name and leaves the rest of the mapping at its defaults, so an empty name gives
// the mapping that validation refuses.
FieldExtraction fieldNamed(std::u16string name) {
  FieldExtraction mapping;
  mapping.field = std::move(name);
  return mapping;
}

TEST(AnalysisRequestTest, ValidationRefusesInOrderWithItsSentences) {
  FieldExtraction badRegex;
  badRegex.input = ExtractionInput::Text;
  badRegex.extract = ExtractionMethod::Regex;
  // The character class is left open, so the pattern cannot compile although a group name is
  // given.
  badRegex.pattern = u"(?<id>[a-";
  badRegex.group = u"id";
  FieldExtraction noGroup = badRegex;
  // This pattern compiles but has no named capture, and the group name is cleared too, so the
  // refusal is about the missing capture and not about the syntax.
  noGroup.pattern = u"id=(\\d+)";
  noGroup.group.clear();

  struct Case {
    const char* what;
    AnalysisRequest request;
    std::u16string_view prefix;  // the sentence, or its start where the compiler's text follows
  };
  AnalysisRequest five;
  five.groupBy.assign(5, AnalysisKey{u"", fieldNamed(u"a")});
  AnalysisRequest topZero;
  topZero.top = 0;
  AnalysisRequest topHigh;
  topHigh.top = 1'001;
  AnalysisRequest shortBucket;
  // One tick under a second; the long bucket below is one tick over a day. These lie directly
  // outside the accepted range, where an off-by-one in a comparison would show.
  shortBucket.bucket = 9'999'999;
  AnalysisRequest longBucket;
  longBucket.bucket = 864'000'000'001;
  AnalysisRequest sumWithoutNumber;
  sumWithoutNumber.order = AnalysisOrder::sum;
  AnalysisRequest badKey;
  // The first key is sound, so the number 2 in the message proves that the faulty key's own
  // position is reported.
  badKey.groupBy = {AnalysisKey{u"", fieldNamed(u"a")}, AnalysisKey{u"", badRegex}};
  AnalysisRequest emptyField;
  emptyField.groupBy = {AnalysisKey{u"", fieldNamed(u"")}};
  AnalysisRequest badNumber;
  badNumber.number = noGroup;
  AnalysisRequest fiveAndTopZero = five;  // the key count is checked first
  fiveAndTopZero.top = 0;

  const Case cases[] = {
      {"five keys", five, u"group by at most 4 keys"},
      {"five keys and top 0", fiveAndTopZero, u"group by at most 4 keys"},
      {"top 0", topZero, u"top is 1 to 1000"},
      {"top 1001", topHigh, u"top is 1 to 1000"},
      {"bucket under a second", shortBucket, u"a histogram bucket is 1 second to 1 day"},
      {"bucket over a day", longBucket, u"a histogram bucket is 1 second to 1 day"},
      {"sum without number", sumWithoutNumber,
       u"ordering by sum, maximum, minimum or average needs a number"},
      {"bad key regex", badKey, u"key 2: "},
      {"key without field name", emptyField, u"key 1: name the field to read"},
      {"number without capture", badNumber, u"number: Name the capture that holds the value - (?<id>...)"},
  };
  for (const Case& c : cases) {
    auto aggregation = validateAnalysisRequest(c.request);
    ASSERT_FALSE(aggregation) << c.what;
    const std::u16string& message = aggregation.problem();
    EXPECT_EQ(message.substr(0, c.prefix.size()), c.prefix) << c.what << ": " << toUtf8(message);
    // A prefix that ends in a space announces further text, so the message must be longer than it:
    // "key 2: " alone, at 7 characters, would fail. For a complete sentence it is enough that the
    // message is not empty.
    EXPECT_GT(message.size(), c.prefix.back() == u' ' ? c.prefix.size() : 0u) << c.what;
  }
}

TEST(AnalysisRequestTest, KeyNamesComeFromTheNameTheFieldOrTheKeyNumber) {
  FieldExtraction fromText;
  fromText.input = ExtractionInput::Text;
  AnalysisRequest request;
  // One key for each naming rule: a given name wins over the field, a field name stands in for a
  // missing name, and a key with neither is called after its position counted from 1.
  request.groupBy = {AnalysisKey{u"who", fieldNamed(u"user")}, AnalysisKey{u"", fieldNamed(u"status")},
                     AnalysisKey{u"", fromText}};
  auto aggregation = validateAnalysisRequest(request);
  ASSERT_TRUE(aggregation);
  EXPECT_EQ(aggregation->keyNames(), (std::vector<std::u16string>{u"who", u"status", u"key 3"}));
  EXPECT_TRUE(aggregation->needsFields());

  AnalysisRequest textOnly;
  textOnly.groupBy = {AnalysisKey{u"", fromText}};
  // A key cut from the record's text needs no parsed columns; one key that reads a field, as in
  // the request above, is enough to require them.
  EXPECT_FALSE(validateAnalysisRequest(textOnly)->needsFields());
}

}  // namespace
}  // namespace qv
