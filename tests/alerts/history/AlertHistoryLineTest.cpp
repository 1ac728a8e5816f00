/*
 * Checks the JSON lines an alert history is stored as: alerts, acknowledgements and rotations are
 * written to text and parsed back to equal values. Parsing has three outcomes: a record, an
 * ignored line for an unknown version or type, or an InvalidData error. The last test covers the
 * preview text and the record ids.
 */
#include "alerts/history/AlertHistoryLine.h"

#include <gtest/gtest.h>

#include "core/time/TimeText.h"

namespace qv {
namespace {

TEST(AlertHistoryLineTest, RecordLineReadsBackWhole) {
  AlertHistoryRecord record;
  record.id = 0x0123456789abcdef;
  record.rule = 7;
  record.ruleName = u"Disk \"full\"";
  record.utc = *parseIsoUtc(std::string_view("2026-11-15T20:00:00.250Z"));
  record.path = u"/var/log/app.log";
  record.fileIdentity.volumeSerial = 0x2a;
  // The last byte of the file id becomes the last two hex digits of "fid" below; the volume serial
  // comes before the dash, padded to 16 digits.
  record.fileIdentity.fileId[15] = 9;
  record.offset = 4096;
  record.length = 9;
  record.line = 120;
  record.encoding = u"UTF-8";
  record.count = 3;
  record.aggregated = true;
  record.preview = u"disk full on /dev/sda1";
  record.fingerprint = 0xfeed;
  record.fpBefore = 32;
  record.fpMatch = 9;
  record.fpAfter = 12;
  record.acked = true;
  const std::string line = alertRecordLine(record);
  // The id is a string of 16 hex digits that keeps its leading zero, while the rule is a plain
  // number.
  EXPECT_EQ(line.substr(0, 62), R"({"v":1,"t":"alert","id":"0123456789abcdef","rule":7,"ruleName")");
  EXPECT_NE(line.find(R"("utc":"2026-11-15T20:00:00.250Z")"), std::string::npos);
  EXPECT_NE(line.find(R"("fid":"000000000000002a-00000000000000000000000000000009")"), std::string::npos);
  const auto read = parseAlertHistoryLine(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::get<AlertHistoryRecord>(*read), record);

  const auto ack = parseAlertHistoryLine(alertAckLine(record.id, record.utc));
  ASSERT_TRUE(ack);
  EXPECT_EQ(std::get<AlertAck>(*ack).id, record.id);
  const RotationRecord rotation{record.fileIdentity, u"/var/log/app.log", u"/var/log/app.log.1", record.utc};
  EXPECT_EQ(std::get<RotationRecord>(*parseAlertHistoryLine(rotationLine(rotation))), rotation);
}

TEST(AlertHistoryLineTest, LinesOfOtherKindsAreIgnoredAndDamagedOnesRefused) {
  // Left without its closing brace so that a case can append more fields.
  constexpr std::string_view kAlert =
      R"({"v":1,"t":"alert","id":"a1","utc":"2026-11-15T20:00:00.000Z","off":5,"path":"/x")";
  struct Case {
    std::string line;
    const char* error;  // null: read; "" ignored
  };
  const Case cases[] = {
      {R"({"v":2,"t":"alert"})", ""},
      {R"({"v":1,"t":"note"})", ""},
      {R"({"v":1})", "history: missing v/t"},
      {R"({"v":1,"t":"alert","id":"a1","off":5,"path":"/x"})", "history: alert missing required fields"},
      {R"({"v":1,"t":"alert","id":"a1","utc":"2026-11-15T20:00:00Z","off":5,"path":"/x"})",
       "history: alert missing required fields"},
      {R"({"v":1,"t":"alert","id":"a1","utc":"2026-11-15T20:00:00.000Z","off":-5,"path":"/x"})",
       "history: alert missing required fields"},
      {R"({"v":1,"t":"ack"})", "history: ack without id"},
      {R"({"v":1,"t":"rot","fid":"1-2","from":"a","to":"b"})", "history: bad rotation record"},
      {R"({"v":1,"t":"alert","id":"a1","utc":"2026-11-15T20:00:00.0)", "json"},  // torn by a crash
      {std::string(kAlert) + R"(,"fid":"00-00","len":5000000000})", nullptr},
  };
  for (const auto& c : cases) {
    const auto read = parseAlertHistoryLine(c.line);
    if (c.error == nullptr) {
      ASSERT_TRUE(read) << c.line;
    } else if (*c.error == '\0') {
      ASSERT_TRUE(read) << c.line;
      EXPECT_TRUE(std::holds_alternative<IgnoredHistoryLine>(*read)) << c.line;
    } else {
      ASSERT_FALSE(read) << c.line;
      EXPECT_EQ(read.error().kind, ErrorKind::InvalidData);
      // Only the start of the context is compared, so "json" also accepts a longer message from
      // the parser.
      EXPECT_EQ(std::string(read.error().context).substr(0, std::strlen(c.error)), c.error) << c.line;
    }
  }
  // Optional fields never cost the record: a malformed fid reads as no identity, a length of
  // 5'000'000'000 is capped at the 32-bit maximum, a missing count is 1 and a missing line number
  // stays empty.
  const auto lenient = std::get<AlertHistoryRecord>(*parseAlertHistoryLine(cases[9].line));
  EXPECT_EQ(lenient.fileIdentity, FileIdentity{});
  EXPECT_EQ(lenient.length, 4'294'967'295u);
  EXPECT_EQ(lenient.count, 1u);
  EXPECT_FALSE(lenient.line);
}

TEST(AlertHistoryLineTest, PreviewIsCleanedAndBounded) {
  // The literal is split because "\x7fc" would be read as one longer hex escape. Tab, delete and
  // line feed each turn into one space.
  EXPECT_EQ(alertPreviewText(u"a\tb\x7f"
                             u"c\n"),
            u"a b c ");
  // The surrogate pair takes units 256 and 257. It is dropped whole, as a cut after 256 units
  // would leave half a character.
  std::u16string longText(255, u'x');
  longText += u"\xD83D\xDE00";
  EXPECT_EQ(alertPreviewText(longText), std::u16string(255, u'x'));
  // Two ids asked for at the same time still differ and grow.
  const std::uint64_t first = newAlertRecordId(1'000'000);
  EXPECT_GT(newAlertRecordId(1'000'000), first);
}

}  // namespace
}  // namespace qv
