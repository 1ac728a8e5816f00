/*
 * Feeds FIX messages to parseFixMessage, directly and through parseSegmentMessage, and checks the
 * names, notes, roles and ranges of the fields it builds. A missing MsgType makes the record
 * unparsed, whereas a wrong CheckSum or BodyLength only leaves a problem in record.message. The
 * trailer is checked only when the separator is SOH, which the tests pass as 1.
 */
#include "formats/families/SegmentFamily.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "formats/families/SegmentFamily.h"
#include "formats/profile/FormatContext.h"

namespace qv {
namespace {

// The units up to the SOH before tag 10 add up to 929, and 929 mod 256 is 161. The body 35=0 plus
// its SOH has the 5 units declared in tag 9.
constexpr std::u16string_view kHeartbeat = u"8=FIX.4.2\u00019=5\u000135=0\u000110=161\u0001";

TEST(FixMessageTest, NamesTagsValuesAndRoles) {
  ParsedRecord record;
  std::u16string line =
      u"2024-01-02 INFO 8=FIX.4.4|9=70|35=D|11=ord-7|49=BUYER|52=20240102-10:00:00|54=5|58=new "
      u"order|x=1|=2|abc|10=000";
  EXPECT_TRUE(parseFixMessage(line, u'|', record));
  EXPECT_TRUE(record.parsed);
  EXPECT_TRUE(record.message.empty());  // no trailer check without SOH
  ASSERT_EQ(record.fields.size(), 9u);  // the prefix and the malformed items give nothing
  EXPECT_EQ(record.fields[0].name, u"BeginString");
  const RecordField* type = record.fieldByName(u"35");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, u"MsgType");
  EXPECT_EQ(type->note, u"NewOrderSingle");
  EXPECT_EQ(line.substr(type->keyBegin, type->keyEnd - type->keyBegin), u"35");
  EXPECT_EQ(record.fieldByName(u"Side")->note, u"SellShort");
  EXPECT_EQ(record.fieldByRole(SemanticRole::Correlation)->value, u"ord-7");
  EXPECT_EQ(record.fieldByRole(SemanticRole::Host)->value, u"BUYER");
  EXPECT_EQ(record.fieldByRole(SemanticRole::Timestamp)->name, u"SendingTime");
  EXPECT_EQ(record.fieldByRole(SemanticRole::Message)->name, u"Text");
  EXPECT_EQ(record.fieldByName(u"9")->number, 70);
}

TEST(FixMessageTest, ChecksTrailerOfSohMessages) {
  struct Case {
    std::u16string line;
    std::u16string problem;
  };
  // The declared value is quoted as written and the computed sum has three digits. In the fifth
  // case the item 8 has no equals sign and is not summed: 35=0 and its SOH alone give 214. The
  // sums in the two BodyLength cases are right, so the length is what gets reported.
  const Case kCases[] = {
      {std::u16string(kHeartbeat), u""},
      {u"8=FIX.4.2\u00019=5\u000135=0\u000110=12\u0001", u"CheckSum 12 declared, 161 computed"},
      {u"8=FIX.4.2\u00019=7\u000135=0\u000110=163\u0001", u"BodyLength 7 declared, 5 counted"},
      {u"8=FIX.4.2\u00019=x\u000135=0\u000110=228\u0001", u"BodyLength x declared, 5 counted"},
      {u"8\u000135=0\u000110=7", u"CheckSum 7 declared, 214 computed"},
      {u"35=j\u000110=004", u"CheckSum 004 declared, 016 computed"},
  };
  for (const auto& c : kCases) {
    ParsedRecord record;
    parseFixMessage(c.line, 1, record);
    EXPECT_TRUE(record.parsed) << toUtf8(c.line);
    EXPECT_EQ(record.message, c.problem) << toUtf8(c.line);
  }
  ParsedRecord record;
  parseFixMessage(kHeartbeat, 1, record);
  EXPECT_EQ(record.fieldByName(u"MsgType")->note, u"Heartbeat");
  ParsedRecord small;
  // Only the low eight bits of a unit count: U+0186 adds 0x86.
  parseFixMessage(u"35=0\u000158=\u0186\u000110=9\u0001", 1, small);
  // 35=0 with its SOH gives 214 and the second item 305, and 519 mod 256 is 7.
  EXPECT_EQ(small.message, u"CheckSum 9 declared, 007 computed");
}

TEST(FixMessageTest, WithoutMsgTypeIsNotParsed) {
  FormatContext context;
  context.kind = kFormatFix;
  context.fixSeparator = u'|';
  for (std::u16string_view line : {u"8=FIX.4.2|9=5|10=000", u"", u"no items at all", u"|||==|"}) {
    ParsedRecord record;
    EXPECT_FALSE(parseSegmentMessage(context, line, record)) << toUtf8(line);
    EXPECT_FALSE(record.parsed);
    EXPECT_EQ(record.message, u"No MsgType (35) field");
  }
}

TEST(FixMessageTest, LineShare) {
  EXPECT_EQ(fixLineShare({}), 0);
  // Two of the four lines count: text may precede 8=FIX, but the letter case must match.
  EXPECT_DOUBLE_EQ(fixLineShare({u"x 8=FIX.4.2|35=0", u"plain", u"8=FIX.4.4", u"8=FIx"}), 0.5);
}

}  // namespace
}  // namespace qv
