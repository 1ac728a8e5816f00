/*
 * Checks how typed values are read out of parsed JSON objects, and which message a refused member
 * gets. A text is turned into a JsonNode by test::parsedJson, a reader is called on it, and its
 * checked result usually goes through a FieldFaults collector. The collector hands out the value
 * through read, take or pass and remembers the first problem it met, so it carries state from one
 * expectation to the next and must be assigned {} before a new message can be observed. Later
 * tests cover member name checks, time members written and read back, UTC time texts and small
 * text helpers.
 */
#include "core/json/JsonMembers.h"

#include <gtest/gtest.h>

#include "core/json/FieldFaults.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

// UINT64_MAX has 20 digits, so this number is too long by its length alone. readJsonIntegerField
// and its siblings answer it with "must be a whole number", whereas the 20-digit
// 18446744073709551616 gets "is too large".
constexpr std::u16string_view k21Digits = u"123456789012345678901";

// Runs three readers on the same text to show that they differ in their upper bound and agree on
// what counts as a whole number. The bounds are UINT64_MAX for readJsonIntegerField, INT64_MAX for
// readJsonInt64Member and 4294967295 for readJsonInt32Member, so 9223372036854775808 passes the
// first and is too large for the other two. A sign, a fraction, an exponent or quotes are refused
// by all three, while leading zeros are accepted.
TEST(JsonMembersTest, UnsignedReadersRefuseWhatTheirFieldCannotHold) {
  struct Case {
    std::u16string_view json;
    std::u16string_view integerError;  // readJsonIntegerField; empty: read
    std::u16string_view int64Error;
    std::u16string_view int32Error;
  };
  // Case holds string views, so the joined text needs a named string that outlives the table; a
  // temporary written inside the row would leave its view dangling.
  const std::u16string big = u"{\"n\":" + std::u16string(k21Digits) + u"}";
  const Case cases[] = {
      {u"{\"n\":42}", u"", u"", u""},
      {u"{\"n\":007}", u"", u"", u""},
      {u"{\"n\":-1}", u"\"n\" must be a whole number", u"\"n\" must be a whole number",
       u"\"n\" must be a whole number"},
      {u"{\"n\":1.0}", u"\"n\" must be a whole number", u"\"n\" must be a whole number",
       u"\"n\" must be a whole number"},
      {u"{\"n\":1e3}", u"\"n\" must be a whole number", u"\"n\" must be a whole number",
       u"\"n\" must be a whole number"},
      {u"{\"n\":\"5\"}", u"\"n\" must be a whole number", u"\"n\" must be a whole number",
       u"\"n\" must be a whole number"},
      {u"{\"n\":4294967295}", u"", u"", u""},
      {u"{\"n\":4294967296}", u"", u"", u"\"n\" is too large"},
      {u"{\"n\":9223372036854775808}", u"", u"\"n\" is too large", u"\"n\" is too large"},
      {u"{\"n\":18446744073709551615}", u"", u"\"n\" is too large", u"\"n\" is too large"},
      {u"{\"n\":18446744073709551616}", u"\"n\" is too large", u"\"n\" is too large", u"\"n\" is too large"},
      {big, u"\"n\" must be a whole number", u"\"n\" must be a whole number",
       u"\"n\" must be a whole number"},
  };
  for (const auto& c : cases) {
    const JsonNode object = test::parsedJson(c.json);
    json::FieldFaults faults;
    std::uint64_t u64 = 0;
    // read answers true when the reader found no fault, so an empty expected message and a true
    // result have to go together.
    EXPECT_EQ(faults.read(u64, readJsonIntegerField(object, u"n")), c.integerError.empty()) << toUtf8(c.json);
    EXPECT_EQ(faults.first(), c.integerError) << toUtf8(c.json);
    // Without this reset first() would still return the message of the previous reader, and the
    // check below would look at the wrong one.
    faults = {};
    std::int64_t i64 = 0;
    EXPECT_EQ(faults.read(i64, readJsonInt64Member(object, u"n")), c.int64Error.empty()) << toUtf8(c.json);
    EXPECT_EQ(faults.first(), c.int64Error) << toUtf8(c.json);
    faults = {};
    std::uint32_t u32 = 0;
    EXPECT_EQ(faults.read(u32, readJsonInt32Member(object, u"n")), c.int32Error.empty()) << toUtf8(c.json);
    EXPECT_EQ(faults.first(), c.int32Error) << toUtf8(c.json);
  }

  // The table above compares messages only; here the largest value that each of the two unsigned
  // targets can hold is checked to arrive unchanged.
  const JsonNode object = test::parsedJson(u"{\"n\":18446744073709551615,\"m\":4294967295}");
  json::FieldFaults faults;
  std::uint64_t u64 = 0;
  std::uint32_t u32 = 0;
  EXPECT_TRUE(faults.read(u64, readJsonIntegerField(object, u"n")));
  EXPECT_EQ(u64, 18446744073709551615u);
  EXPECT_TRUE(faults.read(u32, readJsonInt32Member(object, u"m")));
  EXPECT_EQ(u32, 4294967295u);
  // An absent optional member counts as a successful read that stores nothing, so the caller's
  // value serves as the default. With true as third argument the same absence becomes a fault.
  EXPECT_TRUE(faults.read(u64, readJsonIntegerField(object, u"absent")));
  EXPECT_EQ(u64, 18446744073709551615u);  // unchanged
  EXPECT_FALSE(faults.read(u64, readJsonIntegerField(object, u"absent", true)));
  EXPECT_EQ(faults.first(), u"\"absent\" is required");
}

// A number of any length must be answered with the member's sentence, never with a failed conversion.
TEST(JsonMembersTest, WholeNumbersTooLongForSixtyFourBitsAreRefusedWithTheMembersMessage) {
  // The last two texts have 20 digits, just like UINT64_MAX, so counting digits cannot refuse them
  // and the value itself must be checked for overflow.
  const std::u16string texts[] = {std::u16string(k21Digits), std::u16string(40, u'9'),
                                  u"18446744073709551616", u"99999999999999999999"};
  for (const auto& digits : texts) {
    const JsonNode object = test::parsedJson(u"{\"n\":" + digits + u"}");
    // This reader gives one message for every text in the list, including 18446744073709551616,
    // which readJsonIntegerField calls too large.
    const auto read = json::memberWholeNumber(object, u"n");
    ASSERT_FALSE(read) << toUtf8(digits);
    EXPECT_EQ(read.problem(), u"\"n\" must be a whole number");
    json::FieldFaults faults;
    // The fallback 0 is for an absent member. A member that is present but unreadable yields an
    // empty optional instead, and the message names both the context and the limit.
    EXPECT_FALSE(faults.take(json::memberWholeNumberUpTo(object, u"n", u"ctx", 100, 0)));
    EXPECT_EQ(faults.first(), u"ctx: \"n\" must be a whole number up to 100");
    EXPECT_EQ(json::wholeNumberOf(&object.children[0], UINT64_MAX), std::nullopt);
  }
  // UINT64_MAX is the last value accepted, and the repeated zero in 00 does not make it invalid.
  const JsonNode object = test::parsedJson(u"{\"n\":18446744073709551615,\"z\":00}");
  EXPECT_EQ(json::memberWholeNumber(object, u"n").value(), UINT64_MAX);
  EXPECT_EQ(json::memberWholeNumber(object, u"z").value(), 0u);
  // The result has two layers: the outer one says whether the read succeeded, the inner optional
  // whether the member was there. An absent optional member is therefore a success that holds
  // nullopt.
  EXPECT_EQ(json::memberWholeNumber(object, u"absent").value(), std::nullopt);
  EXPECT_EQ(json::memberWholeNumber(object, u"absent", true).problem(), u"\"absent\" is missing");
}

// Feeds the same numbers to two signed readers, which are not interchangeable. Both accept
// INT64_MAX, but INT64_MIN is read by readWholeNumberMember and refused by readSignedMember. Their
// messages differ as well: the first separates "is out of range" from "must be a whole number",
// the second uses one sentence for both.
TEST(JsonMembersTest, SignedReadersKeepTheSixtyFourBitRange) {
  struct Case {
    std::u16string_view number;
    std::optional<std::int64_t> whole;  // readWholeNumberMember
    std::u16string_view wholeError;
    std::optional<std::int64_t> signedValue;  // readSignedMember
  };
  // The 21-digit row is reported as no whole number rather than as out of range, while the
  // 19-digit numbers just past either end get the range message.
  constexpr Case kCases[] = {
      {u"-1", -1, u"", -1},
      {u"0", 0, u"", 0},
      {u"9223372036854775807", INT64_MAX, u"", INT64_MAX},
      {u"9223372036854775808", std::nullopt, u"\"n\" is out of range", std::nullopt},
      {u"-9223372036854775808", INT64_MIN, u"", std::nullopt},
      {u"-9223372036854775809", std::nullopt, u"\"n\" is out of range", std::nullopt},
      {u"123456789012345678901", std::nullopt, u"\"n\" must be a whole number", std::nullopt},
      {u"1.5", std::nullopt, u"\"n\" must be a whole number", std::nullopt},
      {u"\"1\"", std::nullopt, u"\"n\" must be a whole number", std::nullopt},
  };
  for (const auto& c : kCases) {
    const JsonNode object = test::parsedJson(u"{\"n\":" + std::u16string(c.number) + u"}");
    json::FieldFaults faults;
    // 77 occurs in no row, so finding it afterwards shows that a refused read left the target
    // alone.
    std::int64_t value = 77;
    EXPECT_EQ(faults.read(value, json::readWholeNumberMember(object, u"n")), c.whole.has_value())
        << toUtf8(c.number);
    EXPECT_EQ(faults.first(), c.wholeError) << toUtf8(c.number);
    EXPECT_EQ(value, c.whole.value_or(77)) << toUtf8(c.number);
    faults = {};
    // The fallback 3 must not appear for a refused number, since it stands in for an absent member
    // and not for a bad one.
    EXPECT_EQ(faults.take(json::readSignedMember(object, u"n", u"ctx", 3)), c.signedValue)
        << toUtf8(c.number);
    EXPECT_EQ(faults.first(), c.signedValue ? u"" : u"ctx: \"n\" must be a whole number") << toUtf8(c.number);
  }
  json::FieldFaults faults;
  // With no member "n" at all, the fallback is returned as an ordinary value.
  EXPECT_EQ(faults.take(json::readSignedMember(test::parsedJson(u"{}"), u"n", u"ctx", 3)), 3);
}

// Reads several faulty members into one collector without resetting it. The message that survives
// is that of the first failed read, in the order of the calls, and each failed read leaves its
// target as it was.
TEST(JsonMembersTest, FirstFamilyKeepsTheFirstFaultOfADocument) {
  const JsonNode object =
      test::parsedJson(u"{\"name\":5,\"flag\":\"true\",\"off\":false,\"list\":[\"a\",1],\"t\":\"x\"}");
  json::FieldFaults faults;
  std::u16string name = u"unchanged";
  bool flag = true;
  std::vector<std::u16string> list{u"kept"};
  EXPECT_FALSE(faults.read(name, requireJsonText(object, u"name")));
  EXPECT_FALSE(faults.read(flag, readJsonBoolField(object, u"flag")));
  EXPECT_FALSE(faults.read(list, readJsonTextListField(object, u"list", 5)));
  EXPECT_EQ(faults.first(), u"\"name\" must be text");
  EXPECT_EQ(name, u"unchanged");
  EXPECT_TRUE(flag);
  EXPECT_EQ(list, std::vector<std::u16string>{u"kept"});  // nothing taken from a faulty list
  // The result of read tells about this one read and not about faults collected earlier, so it is
  // true although the collector already holds one. Called without its third argument,
  // requireJsonText lets an absent member pass.
  EXPECT_TRUE(faults.read(name, requireJsonText(object, u"absent")));
  EXPECT_EQ(name, u"unchanged");

  struct Case {
    std::u16string_view json;
    std::size_t maxCount;
    std::u16string_view problem;
  };
  // A wrong element is reported differently from a wrong list: the number inside the array gives
  // "a text expected", while a value that is no list and a list that is too long share the
  // sentence with the limit.
  const Case cases[] = {
      {u"{\"l\":[\"a\",1]}", 5, u"\"l\": a text expected"},
      {u"{\"l\":\"x\"}", 5, u"\"l\" must be a list of at most 5 texts"},
      {u"{\"l\":[\"a\",\"b\"]}", 1, u"\"l\" must be a list of at most 1 texts"},
  };
  for (const auto& c : cases) {
    const auto read = readJsonTextListField(test::parsedJson(c.json), u"l", c.maxCount);
    ASSERT_FALSE(read) << toUtf8(c.json);
    EXPECT_EQ(read.problem(), c.problem) << toUtf8(c.json);
  }
  const auto read = readJsonTextListField(test::parsedJson(u"{\"l\":[\"a\",\"b\"]}"), u"l", 2);
  // The first test asks whether the read succeeded, the second whether a list was present; both
  // must hold before the double dereference below. Two texts with a limit of 2 also show that the
  // limit is inclusive.
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, (std::vector<std::u16string>{u"a", u"b"}));

  json::FieldFaults later;
  EXPECT_TRUE(later.read(flag, readJsonBoolField(object, u"off")));
  EXPECT_FALSE(flag);
  EXPECT_FALSE(later.read(flag, readJsonBoolField(object, u"flag")));
  // With no allowed names every member of this object is unknown, so the check fails. Its message
  // is dropped because the fault of "flag" came first.
  EXPECT_FALSE(later.pass(json::checkObjectMembers(object, {}, u"file")));
  EXPECT_EQ(later.first(), u"\"flag\" must be true or false");
  // A collector that already holds a fault still stores values that are read correctly afterwards.
  EXPECT_TRUE(later.read(name, requireJsonText(object, u"t", true)));
  EXPECT_EQ(name, u"x");
  EXPECT_EQ(later.take(json::readBoolMember(object, u"name", u"tool", false)), std::nullopt);
  EXPECT_EQ(later.first(), u"\"flag\" must be true or false");
}

// Member names are compared with their case, so "A" is unknown although "a" is allowed. The
// repeated "x" is reported as unknown, since its first occurrence already fails; the duplicate
// message needs an allowed name, as with "b". Duplicates can be detected here because the parser
// keeps both members.
TEST(JsonMembersTest, ChecksMemberNames) {
  constexpr std::u16string_view kAllowed[] = {u"a", u"b"};
  struct Case {
    std::u16string_view json;
    std::u16string_view error;
  };
  constexpr Case kCases[] = {
      {u"{\"a\":1,\"b\":2}", u""},
      {u"{}", u""},
      {u"[1]", u"file: an object expected"},
      {u"{\"a\":1,\"A\":2}", u"file: unknown member \"A\""},
      {u"{\"a\":1,\"x\":2,\"x\":3}", u"file: unknown member \"x\""},
      {u"{\"b\":1,\"a\":2,\"b\":3}", u"file: \"b\" appears twice"},
  };
  for (const auto& c : kCases) {
    json::FieldFaults faults;
    // This check yields no value, so it goes through pass, which needs no target.
    EXPECT_EQ(faults.pass(json::checkObjectMembers(test::parsedJson(c.json), kAllowed, u"file")),
              c.error.empty())
        << toUtf8(c.json);
    EXPECT_EQ(faults.first(), c.error) << toUtf8(c.json);
    // Asking the result directly must give the same sentence as the collector; problem() is called
    // only when the check failed.
    const Checked<void> direct = json::checkObjectMembers(test::parsedJson(c.json), kAllowed, u"file");
    EXPECT_EQ(direct ? std::u16string() : direct.problem(), c.error);
  }
}

// These readers put the caller's context before the message and are used through take, which
// returns an empty optional on a fault. Where a fallback or a null pointer is returned instead,
// the member was absent and that was allowed.
TEST(JsonMembersTest, SecondFamilyStartsMessagesWithTheContext) {
  // The order of the members matters: the pointer checks below expect "list" at index 5 and "obj"
  // at index 6.
  const JsonNode object = test::parsedJson(
      u"{\"empty\":\"\",\"long\":\"abcdef\",\"neg\":-1,\"n19\":1234567890123456789,\"n\":7,\"list\":[1,\"x\"]"
      u","
      u"\"obj\":{},\"b\":true}");
  json::FieldFaults faults;
  const auto reset = [&] { faults = {}; };

  // The last argument makes the text required, and then an empty text is refused with the length
  // sentence, while an absent one gets "no" and its name.
  EXPECT_EQ(faults.take(json::requireTextMember(object, u"empty", u"tool", 5, true)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"empty\" must be text of up to 5 characters");
  reset();
  EXPECT_EQ(faults.take(json::requireTextMember(object, u"long", u"tool", 5, false)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"long\" must be text of up to 5 characters");
  reset();
  EXPECT_EQ(faults.take(json::requireTextMember(object, u"none", u"tool", 5, true)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: no \"none\"");
  reset();
  // When the text is optional, absent and empty both come back as an empty text, so a caller
  // cannot tell them apart.
  EXPECT_EQ(faults.take(json::requireTextMember(object, u"none", u"tool", 5, false)), u"");
  EXPECT_EQ(faults.take(json::requireTextMember(object, u"empty", u"tool", 5, false)), u"");

  EXPECT_EQ(faults.take(json::memberIntInRange(object, u"neg", u"tool", 10)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"neg\" must be between 0 and 10");
  reset();
  // 1234567890123456789 would fit a signed 64-bit integer, yet it gets the whole number message
  // and not the range message that -1 gets.
  EXPECT_EQ(faults.take(json::memberIntInRange(object, u"n19", u"tool", 10)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"n19\": a whole number expected");
  reset();
  EXPECT_EQ(faults.take(json::memberIntInRange(object, u"n", u"tool", 10)), 7);
  // Absence reads as 0 here, so it looks the same as a member that is written as 0.
  EXPECT_EQ(faults.take(json::memberIntInRange(object, u"none", u"tool", 10)), 0);

  // The limit is inclusive: 7 passes with a limit of 7 and fails with 6. The last argument is the
  // fallback for an absent member.
  EXPECT_EQ(faults.take(json::memberWholeNumberUpTo(object, u"n", u"tool", 7, 1)), 7u);
  EXPECT_EQ(faults.take(json::memberWholeNumberUpTo(object, u"none", u"tool", 7, 1)), 1u);
  EXPECT_EQ(faults.take(json::memberWholeNumberUpTo(object, u"n", u"tool", 6, 1)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"n\" must be a whole number up to 6");
  reset();

  // The result points at the child inside object and is not a copy, so it is valid only while that
  // tree lives and is not changed.
  EXPECT_EQ(faults.take(json::readListMember(object, u"list", u"tool", 2)), &object.children[5]);
  // An optional that holds nullptr means absent and allowed, whereas nullopt means refused. The
  // any() check below confirms that absence recorded no fault.
  EXPECT_EQ(faults.take(json::readListMember(object, u"none", u"tool", 2)), nullptr);
  EXPECT_FALSE(faults.any());
  EXPECT_EQ(faults.take(json::readListMember(object, u"list", u"tool", 1)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"list\" must be a list of at most 1");
  reset();

  EXPECT_EQ(faults.take(json::objectMember(object, u"obj", u"tool", true)), &object.children[6]);
  EXPECT_EQ(faults.take(json::objectMember(object, u"none", u"tool", false)), nullptr);
  EXPECT_EQ(faults.take(json::objectMember(object, u"list", u"tool", false)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"list\" must be an object");
  EXPECT_EQ(faults.take(json::objectMember(object, u"none", u"tool", true)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"list\" must be an object");  // the first fault stays
  reset();

  EXPECT_EQ(faults.take(json::readBoolMember(object, u"b", u"tool", false)), true);
  EXPECT_EQ(faults.take(json::readBoolMember(object, u"none", u"tool", false)), false);
  EXPECT_EQ(faults.take(json::readBoolMember(object, u"n", u"tool", false)), std::nullopt);
  EXPECT_EQ(faults.first(), u"tool: \"n\" must be true or false");
}

// Writes times of several kinds, parses the text again and expects an equal time. The samples
// include zero, a value with a fraction of a second, a time of day and a negative value.
TEST(JsonMembersTest, TimeMembersRoundTripThroughTheWriter) {
  const RecordTime times[] = {{TimeKind::instant, 0},
                              {TimeKind::instant, 133'540'416'001'234'567},
                              {TimeKind::local, 133'540'416'000'000'000},
                              {TimeKind::timeOfDay, 9 * kTicksPerHour},
                              {TimeKind::local, -5}};
  for (const auto& time : times) {
    JsonWriter writer;
    // writeTimeMembers writes members without the braces around them, so the test supplies them to
    // get a complete object.
    writer.text += u'{';
    json::writeTimeMembers(writer, time);
    writer.text += u'}';
    const JsonNode object = test::parsedJson(writer.text);
    EXPECT_EQ(JsonNode::textAt(&object, {u"time"}), formatRecordTime(time));
    RecordTime read;
    json::FieldFaults faults;
    // The current time is passed to the reader as well as being the target, which lets the reader
    // give it back when the members carry no kind.
    EXPECT_TRUE(faults.read(read, json::readTimeMembers(object, read))) << toUtf8(faults.first());
    EXPECT_EQ(read, time) << toUtf8(writer.text);
  }

  JsonWriter none;
  json::writeTimeMembers(none, RecordTime{});
  EXPECT_EQ(none.text, u"");

  // Starts from a kind and a value that both differ from the expected result, so the read has to
  // replace both. The written name "utc" stands for TimeKind::instant.
  RecordTime read{TimeKind::local, 9};
  json::FieldFaults faults;
  EXPECT_TRUE(faults.read(read, json::readTimeMembers(test::parsedJson(u"{\"qv\":\"utc\",\"tv\":0}"), read)));
  EXPECT_EQ(read, (RecordTime{TimeKind::instant, 0}));
  EXPECT_TRUE(faults.read(read, json::readTimeMembers(test::parsedJson(u"{\"qv\":\"\",\"tv\":5}"), read)));
  EXPECT_EQ(read, (RecordTime{TimeKind::instant, 0}));  // an empty kind leaves the time unchanged
  // Kind names are matched with their case, so "UTC" is unknown although "utc" was accepted above.
  EXPECT_FALSE(
      faults.read(read, json::readTimeMembers(test::parsedJson(u"{\"qv\":\"UTC\",\"tv\":0}"), read)));
  EXPECT_EQ(faults.first(), u"unknown time kind \"UTC\"");
  faults = {};
  EXPECT_FALSE(
      faults.read(read, json::readTimeMembers(test::parsedJson(u"{\"qv\":\"local\",\"tv\":1.5}"), read)));
  EXPECT_EQ(faults.first(), u"\"tv\" must be a whole number");
  // Neither refused read touched the time; it still has the value from the first read.
  EXPECT_EQ(read, (RecordTime{TimeKind::instant, 0}));
}

// Accepted texts must name their zone or be epoch numbers; a local time or a bare time of day
// yields nullopt.
TEST(JsonMembersTest, ReadsUtcTimeTexts) {
  const std::int64_t base = *parseIsoUtc(std::string_view("2024-05-01T10:00:00.000Z"));
  struct Case {
    std::u16string_view text;
    std::optional<std::int64_t> ticks;
  };
  // Ticks are 100 nanoseconds, so .1234567 adds 1'234'567 and .25 adds 2'500'000. An offset is
  // subtracted to reach UTC: 12:30 at +02:30 and 05:00 at -0500 are both 10:00. Impossible dates
  // such as February 30, hour 24, a dot without digits and trailing text are refused.
  const Case cases[] = {
      {u"2024-05-01T10:00:00Z", base},
      {u"2024-05-01T10:00:00.1234567Z", base + 1'234'567},
      {u"2024-05-01t10:00:00.25z", base + 2'500'000},
      {u"2024-05-01 10:00:00.000 UTC", base},
      {u"2024-05-01T12:30:00+02:30", base},
      {u"2024-05-01T05:00:00-0500", base},
      {u"2024-05-01T11:00:00+01", base},
      {u"2024-05-01T10:00Z", base},          // no seconds
      {u"2024-05-01 12:00:00 +0200", base},  // an offset after a blank
      {u"2024/05/01 10:00:00 GMT", base},
      {u"20240501-10:00:00Z", base},               // the compact form
      {u"01/May/2024:12:00:00 +0200", base},       // the access-log form
      {u"1714557600", base},                       // epoch seconds
      {u"1714557600250", base + 2'500'000},        // epoch milliseconds
      {u" 2024-05-01T10:00:00Z ", base},           // blanks around are trimmed
      {u"20240501-10:00:00", std::nullopt},        // a local time in the compact form
      {u"10:00:00", std::nullopt},                 // a time of day
      {u"2024-05-01T10:00:00 utc", std::nullopt},  // the zone name is upper case only
      {u"2024-05-01T10:00:00", std::nullopt},      // a local time
      {u"10:00:00Z", std::nullopt},
      {u"2024-02-30T10:00:00Z", std::nullopt},
      {u"2024-05-01T24:00:00Z", std::nullopt},
      {u"2024-05-01T10:00:00.Z", std::nullopt},
      {u"2024-05-01T10:00:00Z x", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseUtcTimeText(c.text), c.ticks) << toUtf8(c.text);

  const JsonNode object =
      test::parsedJson(u"{\"at\":\"2024-05-01T10:00:00Z\",\"bad\":\"yesterday\",\"n\":1,\"e\":\"\"}");
  std::int64_t ticks = 1;
  json::FieldFaults faults;
  EXPECT_TRUE(faults.read(ticks, readJsonUtcTimeField(object, u"at")));
  EXPECT_EQ(ticks, base);
  // An empty text is treated like an absent member: the read succeeds and the earlier ticks stay.
  EXPECT_TRUE(faults.read(ticks, readJsonUtcTimeField(object, u"e")));
  EXPECT_EQ(ticks, base);
  EXPECT_FALSE(faults.read(ticks, readJsonUtcTimeField(object, u"bad")));
  EXPECT_FALSE(faults.read(ticks, readJsonUtcTimeField(object, u"n")));
  EXPECT_EQ(faults.first(), u"\"bad\" is not a UTC time");
  // memberTime words its problems differently from readJsonUtcTimeField and returns nullopt for an
  // empty text instead of keeping a previous value.
  EXPECT_EQ(json::memberTime(object, u"n").problem(), u"\"n\" must be a string");
  EXPECT_EQ(json::memberTime(object, u"bad").problem(), u"\"bad\" is not a time");
  EXPECT_EQ(json::memberTime(object, u"e").value(), std::nullopt);
  EXPECT_EQ(json::memberTime(object, u"at").value(), base);

  JsonWriter writer;
  // A tick count of zero writes nothing at all, not even the name.
  writer.timeMember(u"zero", 0);
  EXPECT_EQ(writer.text, u"");
  writer.timeMember(u"at", base + 1'234'567);
  EXPECT_EQ(writer.text, u"\"at\":\"2024-05-01T10:00:00.1234567Z\"");
}

TEST(JsonMembersTest, SmallTextHelpers) {
  // The delete character 0x7f counts as a control character too, although it lies above the
  // printable ASCII range; an accented letter does not.
  EXPECT_TRUE(hasControlCharacter(u"a\tb"));
  EXPECT_TRUE(hasControlCharacter(u"a\x7f"));
  EXPECT_FALSE(hasControlCharacter(u"plain \u00e9"));
  EXPECT_TRUE(startsWithMinus(u"-1"));
  EXPECT_FALSE(startsWithMinus(u""));
  // Leading zeros do not count against the limit, and the limit itself is allowed: 42 passes and
  // 43 does not. A plus sign is refused.
  EXPECT_EQ(parseWholeNumberText(u"00042", 42), 42u);
  EXPECT_EQ(parseWholeNumberText(u"43", 42), std::nullopt);
  EXPECT_EQ(parseWholeNumberText(u"+1", 42), std::nullopt);
  EXPECT_EQ(parseWholeNumberText(k21Digits, UINT64_MAX), std::nullopt);
  EXPECT_EQ(timeKindByName(u"timeOfDay"), TimeKind::timeOfDay);
  // The time members above use "utc" for this kind; the enumerator's own spelling is not
  // recognised.
  EXPECT_EQ(timeKindByName(u"instant"), std::nullopt);
}

}  // namespace
}  // namespace qv
