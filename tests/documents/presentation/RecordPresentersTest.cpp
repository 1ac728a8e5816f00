/*
 * Feeds hand-built records, events and sample log lines to the presenters and compares the
 * summaries they fill: title, status badge, message, rows in sections, and notes. Most tests
 * flatten the summary with test::summaryText, so the order of rows and the leaving out of empty
 * values are checked along with the text. Each presenter also returns whether it had enough to
 * show. The typed presenter is steered by a FormatDefinition built in the test, the event
 * presenter by the flags and fields of an EventPresentation.
 */
#include "documents/presentation/RecordPresenters.h"

#include "support/records/RecordTestSupport.h"
#include "support/records/SummaryText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"

namespace qv {
namespace {

// The #Fields line names the columns of the data lines in order: in the first request below, GET
// falls under cs-method and 1500 under time-taken.
constexpr std::u16string_view kIisHead =
    u"#Software: Microsoft Internet Information Services 10.0\n"
    u"#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip cs(User-Agent) "
    u"cs(Referer) sc-status sc-substatus sc-win32-status time-taken\n";

// The syslog number in angle brackets is facility * 8 + severity: 34 = 4 * 8 + 2 gives auth and
// crit, 165 = 20 * 8 + 5 gives local4 and notice. In the W3C lines "-" means no value, so its row
// is left out, and a "-" query adds no "?" to the title. Sub-status and Win32 status are left out
// when 0. Tone 4 marks crit and the 500, tone 3 the 404, tone 2 the notice.
const test::PresenterCase kLineCases[] = {
    {"bsd syslog",
     kFormatSyslog3164,
     {},
     u"<34>Oct 11 22:14:15 mymachine su[231]: 'su root' failed",
     presentSyslogRecord,
     true,
     "title: CRIT \xC2\xB7 su \xC2\xB7 mymachine\n"
     "badge: Severity = crit tone 4\n"
     "message: Message = 'su root' failed\n"
     "[] Facility = auth\n[] PID = 231\n[] Message time = Oct 11 22:14:15\n"},
    {"rfc 5424 syslog with structured data",
     kFormatSyslog5424,
     {},
     u"<165>1 2003-10-11T22:14:15.003Z mymachine.example.com evntslog - ID47 [exampleSDID@32473 iut=\"3\" "
     u"eventSource=\"Application\" eventID=\"1011\"] An application event",
     presentSyslogRecord,
     true,
     "title: NOTICE \xC2\xB7 evntslog \xC2\xB7 mymachine.example.com\n"
     "badge: Severity = notice tone 2\n"
     "message: Message = An application event\n"
     "[] Facility = local4\n[] MsgID = ID47\n[] Message time = 2003-10-11T22:14:15.003Z\n"
     "[] exampleSDID@32473.iut = 3\n[] exampleSDID@32473.eventSource = Application\n"
     "[] exampleSDID@32473.eventID = 1011\n"},
    {"w3c request", kFormatIis, kIisHead,
     u"2024-03-01 10:00:00 10.0.0.2 GET /shop/cart id=7 443 alice 10.0.0.9 Mozilla/5.0 - 404 0 2 1500",
     presentW3cRecord, true,
     "title: GET /shop/cart?id=7\n"
     "badge: Status = 404 (Not Found) tone 3\n"
     "[] Time = 2024-03-01 10:00:00 (UTC)\n[] Duration = 1.50 s raw=1500\n[] Client = 10.0.0.9\n"
     "[] Server = 10.0.0.2:443\n[] User = alice\n[] User-Agent = Mozilla/5.0\n[] Win32 status = 2\n"},
    {"w3c sub-status shown when not 0", kFormatIis, kIisHead,
     u"2024-03-01 10:00:00 10.0.0.2 POST /api - 80 - 10.0.0.9 - - 500 19 0 12", presentW3cRecord, true,
     "title: POST /api\n"
     "badge: Status = 500 (Internal Server Error) tone 4\n"
     "[] Time = 2024-03-01 10:00:00 (UTC)\n[] Duration = 12 ms raw=12\n[] Client = 10.0.0.9\n"
     "[] Server = 10.0.0.2:80\n[] Sub-status = 19\n"},
    {"w3c directive", kFormatIis, kIisHead, u"#Date: 2024-03-01 10:00:00", presentW3cRecord, true,
     "title: #Date directive\n[] Date = 2024-03-01 10:00:00\n"},
};

TEST(RecordPresentersTest, LineFormatsGiveTheirSummaries) {
  test::expectPresenterCases(kLineCases);
}

// Either part is enough. With a message alone the title stays empty and no badge is made; a host
// with the severity "-" is refused, since "-" counts as no severity.
TEST(RecordPresentersTest, SyslogNeedsASeverityOrAMessage) {
  ParsedRecord onlyMessage;
  onlyMessage.addOwnedField(u"message", u"disk full");
  onlyMessage.parsed = true;
  RecordSummary summary;
  ASSERT_TRUE(presentSyslogRecord(onlyMessage, summary));
  EXPECT_EQ(test::summaryText(summary), "title: \nmessage: Message = disk full\n");

  ParsedRecord neither;
  neither.addOwnedField(u"host", u"h1");
  neither.addOwnedField(u"severity", u"-");
  RecordSummary none;
  EXPECT_FALSE(presentSyslogRecord(neither, none));
}

// A client address alone does not make a summary, and the "-" status counts as missing.
TEST(RecordPresentersTest, W3cRecordWithoutRequestOrStatusIsNotPresented) {
  ParsedRecord record;
  record.addOwnedField(u"c-ip", u"10.0.0.9");
  record.addOwnedField(u"sc-status", u"-");
  record.parsed = true;
  RecordSummary summary;
  EXPECT_FALSE(presentW3cRecord(record, summary));
}

using test::addPairs;

// Sets the id and type alone; the other members keep their defaults.
FieldDefinition fieldOf(std::u16string_view id, FieldType type) {
  FieldDefinition field;
  field.id = id;
  field.type = type;
  return field;
}

TEST(RecordPresentersTest, TypedRecordWithoutSummarySettingsUsesRolesAndProfileDurations) {
  FormatDefinition profile;
  profile.fields.push_back(fieldOf(u"level", FieldType::Text));
  RecordTypeDefinition type;
  // The duration type is declared on a record type, not among the profile's own fields, so the
  // presenter has to look there too.
  type.fields.push_back(fieldOf(u"elapsed", FieldType::DurationMs));
  profile.recordTypes.push_back(type);

  std::u16string text = u"level=warn msg=slow elapsed=1500 recordType=http";
  ParsedRecord record;
  addPairs(record, text);
  // Index 2 is elapsed, the third pair of the text. The role puts it in the Duration row, and 1500
  // ms reads as 1.50 s with the raw number kept.
  record.fields[2].role = SemanticRole::Duration;
  RecordSummary summary;
  ASSERT_TRUE(presentTypedRecord(profile, record, summary));
  EXPECT_EQ(test::summaryText(summary),
            "title: WARN\n"
            "badge: Severity = warn tone 3\n"
            "message: Message = slow\n"
            "[] Record type = http\n"
            "[] Duration = 1.50 s raw=1500\n");
}

TEST(RecordPresentersTest, TypedRecordFollowsTheProfileSummary) {
  FormatDefinition profile;
  profile.fields.push_back(fieldOf(u"wait_ms", FieldType::DurationMs));
  // The status and headline name fields of the record. Rows go to the unnamed section and
  // secondary fields to Details; "absent" is in no record and must leave no trace.
  profile.summary.status = u"sev_num";
  profile.summary.headline = u"text";
  profile.summary.rows = {u"order_id", u"wait_ms", u"absent"};
  profile.summary.secondary = {u"node.name"};

  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> title;
    bool produced;
    const char* expected;
  };
  // Status numbers up to 4 colour the badge: 2 gives tone 4, 4 gives tone 3, while 6 stays at tone
  // 2. Without title fields the title is the status plus the last part of the logger, so a.b.Pay
  // adds Pay. 61500 ms reads as 1 min 1 s, the half second dropped. A headline of "-" gives no
  // message. In the last case a row field alone, with neither status nor headline, is not enough.
  const Case kCases[] = {
      {"numbered error status",
       u"sev_num=2 text=boom order_id=A7 wait_ms=61500 node.name=n1 logger=a.b.Pay",
       {},
       true,
       "title: 2 \xC2\xB7 Pay\n"
       "badge: Sev num = 2 tone 4\n"
       "message: Message = boom\n"
       "[] Order id = A7\n"
       "[] Wait ms = 1 min 1 s raw=61500\n"
       "[Details] Node name = n1\n"},
      {"status 4 is a warning, title fields joined",
       u"sev_num=4 order_id=A8 text=- node.name=n2",
       {u"order_id", u"node.name", u"absent"},
       true,
       "title: A8 \xC2\xB7 n2\n"
       "badge: Sev num = 4 tone 3\n"
       "[] Order id = A8\n"
       "[Details] Node name = n2\n"},
      {"status above 4 is neutral",
       u"sev_num=6",
       {},
       true,
       "title: 6\n"
       "badge: Sev num = 6 tone 2\n"},
      {"nothing to show", u"order_id=A9", {}, false, ""},
  };
  for (const auto& c : kCases) {
    // The profile is shared by all cases, so the title list is replaced on every pass, even by an
    // empty one.
    profile.summary.title = c.title;
    ParsedRecord record;
    addPairs(record, c.text);
    RecordSummary summary;
    EXPECT_EQ(presentTypedRecord(profile, record, summary), c.produced) << c.name;
    if (c.produced) {
      EXPECT_EQ(test::summaryText(summary), c.expected) << c.name;
    }
  }
}

TEST(RecordPresentersTest, TypedRecordNotesPartialParses) {
  FormatDefinition profile;
  profile.summary.headline = u"msg";
  std::u16string text = u"msg=half";
  ParsedRecord record;
  addPairs(record, text);
  // Cleared after the pairs are added, so the value holds whatever addPairs leaves there. A
  // partial parse is still presented, with a note; with no status or title field the title falls
  // back to "Record".
  record.parsed = false;
  RecordSummary summary;
  ASSERT_TRUE(presentTypedRecord(profile, record, summary));
  EXPECT_EQ(summary.title, u"Record");
  EXPECT_EQ(summary.notes, std::vector<std::u16string>{u"Parsed partially: malformed record"});
}

// One field to add to an event. Depth 1 marks an item of the event's data, depth 0 a field of the
// event itself.
struct EventField {
  std::u16string_view name;
  std::u16string_view value;
  std::u16string_view gloss = {};
  std::uint16_t depth = 0;
};

// Callers pass views of temporaries, such as a joined string that ends with the statement, so
// values are added as owned and the gloss goes through keep. The note is set on the last field, so
// it must follow its own add directly.
void addEventFields(EventPresentation& event, std::initializer_list<EventField> fields) {
  for (const auto& field : fields) {
    event.fields.addOwnedField(field.name, field.value, SemanticRole::None, field.depth);
    if (!field.gloss.empty()) event.fields.fields.back().note = event.fields.keep(field.gloss);
  }
}

TEST(RecordPresentersTest, EventsAreTitledByTheirLevel) {
  struct Case {
    const char* name;
    bool hasLevel;
    std::uint32_t level;
    std::u16string_view levelGloss;
    const char* title;
    int tone;
  };
  // A gloss names a level without a name of its own: 16 becomes AUDIT, or LEVEL 16 when there is
  // none. Without a level the title starts with EVENT and the badge has tone 0.
  const Case kCases[] = {
      {"information", true, 4, u"Information", "INFORMATION \xC2\xB7 Service Control Manager", 2},
      {"error", true, 2, u"Error", "ERROR \xC2\xB7 Service Control Manager", 4},
      {"level 16 with a gloss", true, 16, u"Audit", "AUDIT \xC2\xB7 Service Control Manager", 2},
      {"level 16 without a gloss", true, 16, u"", "LEVEL 16 \xC2\xB7 Service Control Manager", 2},
      {"no level", false, 0, u"", "EVENT \xC2\xB7 Service Control Manager", 0},
  };
  for (const auto& c : kCases) {
    EventPresentation event;
    event.hasLevel = c.hasLevel;
    event.level = c.level;
    event.provider = u"Service Control Manager";
    // The Level field says 4 in every case, whatever event.level holds. This shows that title and
    // tone follow event.level, while the badge's raw value is the field's text.
    addEventFields(event, {{u"Level", u"4", c.levelGloss}, {u"Message", u"started"}});
    RecordSummary summary;
    ASSERT_TRUE(presentEventRecord(event, summary)) << c.name;
    EXPECT_EQ(toUtf8(summary.title), c.title) << c.name;
    ASSERT_TRUE(summary.statusItem) << c.name;
    EXPECT_EQ(static_cast<int>(summary.statusItem->tone), c.tone) << c.name;
    EXPECT_EQ(summary.statusItem->rawValue, u"4") << c.name;
  }
}

TEST(RecordPresentersTest, EventRowsAndDataItems) {
  EventPresentation event;
  event.hasLevel = true;
  event.level = 3;
  event.hasTime = true;
  event.timeCreated = 133'540'416'000'000'000;
  event.provider = u"Disk";
  event.xmlComplete = false;
  event.xmlProblem = u"unexpected end";
  // Task 0 and the empty ProcessID must give no row. Level has no gloss here, so the name Warning
  // comes from the number 3.
  addEventFields(event, {{u"Level", u"3"},
                         {u"TimeCreated", u"2024-03-01T10:00:00.000Z"},
                         {u"Channel", u"System"},
                         {u"Provider", u"Disk"},
                         {u"EventID", u"51"},
                         {u"Task", u"0"},
                         {u"Computer", u"host1"},
                         {u"ProcessID", u""},
                         {u"EventRecordID", u"9001"},
                         {u"Message", u"paging error"}});
  // Of ten data items the empty Data2 is skipped and eight are shown, Data1 and Data3 to Data9.
  // The empty one does not use up a place, and Data10 falls past the limit.
  for (int i = 1; i <= 10; ++i) {
    std::u16string name = u"Data" + asciiToUtf16(std::to_string(i));
    event.fields.addOwnedField(name, i == 2 ? u"" : u"v", SemanticRole::None, 1);
  }
  RecordSummary summary;
  ASSERT_TRUE(presentEventRecord(event, summary));
  // The expected time is formatted here because it depends on the time zone of the machine. The
  // row's value comes from timeCreated, its raw text from the field.
  std::string time = toUtf8(formatLocalTimestamp(event.timeCreated));
  EXPECT_EQ(test::summaryText(summary),
            "title: WARNING \xC2\xB7 Disk\n"
            "badge: Level = Warning raw=3 tone 3\n"
            "message: Message = paging error\n"
            "[] Time = " +
                time +
                " raw=2024-03-01T10:00:00.000Z\n"
                "[] Channel = System\n"
                "[] Provider = Disk\n"
                "[] Event ID = 51\n"
                "[] Computer = host1\n"
                "[] Record ID = 9001\n"
                "[Event data] Data1 = v\n"
                "[Event data] Data3 = v\n[Event data] Data4 = v\n[Event data] Data5 = v\n"
                "[Event data] Data6 = v\n[Event data] Data7 = v\n[Event data] Data8 = v\n"
                "[Event data] Data9 = v\n"
                "note: The XML was read partially: unexpected end\n");
}

TEST(RecordPresentersTest, AnEventTimeAlreadyWrittenAsLocalTimeIsShownOnce) {
  EventPresentation event;
  event.hasTime = true;
  event.timeCreated = 133'540'416'000'000'000;
  const std::u16string local = formatLocalTimestamp(event.timeCreated);
  // The suffix does not make the text a different time, so the raw value stays empty rather than
  // repeating what is shown.
  addEventFields(event, {{u"TimeCreated", local + u" (local)"}, {u"Message", u"m"}});
  RecordSummary summary;
  ASSERT_TRUE(presentEventRecord(event, summary));
  const SummaryItem& time = summary.sections.at(0).items.at(0);
  EXPECT_EQ(time.value, local);
  EXPECT_EQ(time.rawValue, u"");
}

TEST(RecordPresentersTest, EventWithoutProviderTextShowsItsDataAsTheMessage) {
  EventPresentation event;
  event.messageMissing = true;
  event.userData = true;
  // Param is part of the data already shown as the message, so it must not appear again as an
  // Event data row.
  addEventFields(event, {{u"Message", u"a; b"}, {u"Param", u"a", u"", 1}});
  RecordSummary summary;
  ASSERT_TRUE(presentEventRecord(event, summary));
  EXPECT_EQ(test::summaryText(summary),
            "title: EVENT\n"
            "message: Event data = a; b\n"
            "note: No message text from the provider on this computer - the event data is shown instead\n");
  EXPECT_EQ(summary.sections.size(), 1u);  // the first section stands even when empty

  // Without a time the Time row shows the field as it stands, even empty; the rows after it need a value.
  EventPresentation untimed;
  addEventFields(untimed, {{u"TimeCreated", u""}, {u"Channel", u""}, {u"Message", u"m"}});
  RecordSummary timeRow;
  ASSERT_TRUE(presentEventRecord(untimed, timeRow));
  ASSERT_EQ(timeRow.sections.size(), 1u);
  ASSERT_EQ(timeRow.sections[0].items.size(), 1u);
  EXPECT_EQ(timeRow.sections[0].items[0].label, u"Time");
  EXPECT_EQ(timeRow.sections[0].items[0].value, u"");

  // Nothing could be read, so the result is false, yet the reason is still left in the notes for
  // the caller to show.
  EventPresentation unreadable;
  unreadable.xmlProblem = u"not XML";
  RecordSummary none;
  EXPECT_FALSE(presentEventRecord(unreadable, none));
  EXPECT_EQ(none.notes, std::vector<std::u16string>{u"The event's XML could not be read: not XML"});
}

}  // namespace
}  // namespace qv
