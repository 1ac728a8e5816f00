/*
 * Checks the JSON forms of an occurrence, its payload lines, a captured metric, a source and a
 * file identity. Each form is written and read back for equality where a writer is used, then
 * spoiled in one place to see the reader refuse it. The fault tests lean on the exact text that
 * fullOccurrence() produces, so a change to its values can break their replacements.
 */
#include "incidents/model/OccurrenceJson.h"

#include <gtest/gtest.h>

#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "incidents/model/SampleJson.h"

namespace qv {
namespace {

// Gives the members values unlike their defaults, so that one lost in writing or reading makes the
// comparison fail.
AlertOccurrence fullOccurrence() {
  AlertOccurrence occurrence;
  occurrence.id = u"0123456789abcdef";
  occurrence.alertId = u"a0000000000000001";
  occurrence.alertNumber = 7;
  occurrence.alertVersion = 3;
  // The quotes must be escaped on writing and restored on reading.
  occurrence.alertName = u"Disk \"full\"";
  occurrence.severity = AlertSeverity::critical;
  // The trailing 123 would be lost if the JSON kept times more coarsely than single ticks.
  occurrence.triggered = 133'000'000'000'000'123;
  occurrence.lastMatch = 133'000'000'100'000'000;
  occurrence.matchCount = 4;
  occurrence.completed = 133'000'000'200'000'000;
  occurrence.state = IncidentState::partial;
  occurrence.acknowledged = true;
  occurrence.acknowledgedAt = 133'000'000'300'000'000;
  occurrence.pinned = true;
  occurrence.historyRecord = 99;
  occurrence.conditionText = u"C1 \"disk full\"";
  // Condition and capture are JSON held as text and have to come back character for character.
  occurrence.condition = u"{\"v\":1}";
  occurrence.capture = u"{\"items\":[]}";
  OccurrenceTrigger& trigger = occurrence.trigger;
  trigger.description = u"app.log - disk full";
  trigger.source = {u"app.log", u"/var/log/app.log", {}, 2, u"builtin:text", u"UTF-8"};
  trigger.source.identity.volumeSerial = 0x2a;
  // The last of the 16 bytes is set, so an identity cut short does not compare equal.
  trigger.source.identity.fileId[15] = 9;
  trigger.record.rel = 0;
  trigger.record.start = 4096;
  trigger.record.lines = 2;
  trigger.record.time = RecordTime{TimeKind::instant, 133'000'000'000'000'000};
  trigger.record.text = u"2026 disk full\n\tat x";
  trigger.record.trigger = true;
  // Begin and exclusive end within the text: "2026 " takes 0 to 4 and "disk full" 5 to 13. The
  // whole text has 20 characters, the limit the range cases below work against.
  trigger.record.match = {{5, 14}};
  trigger.record.gen = 1;
  trigger.record.fields = {{u"level", u"ERROR"}};
  // The same match counted from the start of the file: 4096 + 5 = 4101, and the end is 4096 + 14 =
  // 4110.
  trigger.matchBegin = 4101;
  trigger.matchEnd = 4110;
  trigger.line = 12;
  trigger.readProblem = u"none really";
  OccurrenceItem item;
  item.index = 1;
  item.request.kind = CaptureKind::file;
  item.request.recordsBefore = 10;
  item.request.recordsAfter = 5;
  item.label = u"app.log: 10 records before / 5 after";
  item.state = ItemState::partial;
  item.reason = u"4 of 5 records after the trigger arrived within 5 min";
  item.source = trigger.source;
  item.from = 132'999'999'000'000'000;
  item.to = 133'000'001'000'000'000;
  item.records = 14;
  item.bytes = 2048;
  item.notes = {u"the file starts 3 records before the trigger"};
  item.payload = u"item-1.jsonl";
  item.resume = 4200;
  occurrence.items.push_back(item);
  occurrence.diagnostics = {u"capture started: 1 evidence item"};
  occurrence.totalBytes = 2048;
  occurrence.origin = {std::u16string(32, u'a'), std::u16string(32, u'b')};
  // emplace() returns a reference to the new value inside the optional, so what follows fills the
  // occurrence itself.
  OccurrenceActivation& activation = occurrence.activation.emplace();
  // One reason of each shape: a window with both times and no ids, a lease with ids and 0 as its
  // end. In the JSON the window has the kind "schedule", which a fault case below replaces.
  activation.activeBecause = {{ActivationReasonKind::window,
                               u"Scheduled window",
                               133'000'000'000'000'000,
                               133'000'036'000'000'000,
                               {},
                               {}},
                              {ActivationReasonKind::lease, u"Started by the user", 133'000'000'000'000'000,
                               0, u"l0000000000000001", u"0000000000000abc"}};
  // The first entry has a name and a time but no problem, the second a problem but neither name
  // nor time, so each optional part is read both present and absent.
  activation.started = {
      {u"l0000000000000002", ActivationTarget::monitor, u"m1", u"Disk metrics", 133'000'006'000'000'000, {}},
      {{}, ActivationTarget::alert, u"a3", {}, 0, u"a cycle"}};
  return occurrence;
}

// Returns the reader's message. If the text is read after all, that is reported here and the empty
// result then fails the caller's comparison too.
std::u16string messageOf(std::u16string_view text) {
  const auto read = parseOccurrenceJson(text);
  EXPECT_FALSE(read);
  return read ? std::u16string() : read.problem();
}

TEST(OccurrenceJsonTest, RecordReadsBackWholeAndEmptyMembersStayEmpty) {
  const AlertOccurrence occurrence = fullOccurrence();
  const std::u16string json = writeOccurrenceJson(occurrence);
  // Kind and version have to come first in the text, in this order.
  EXPECT_TRUE(json.starts_with(u"{\"kind\":\"varnek.alertOccurrence\",\"schemaVersion\":2,"));
  auto read = parseOccurrenceJson(json);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, occurrence);

  // Members left at their defaults are omitted from the JSON, and reading has to restore those
  // defaults for the comparison to hold.
  AlertOccurrence bare;
  bare.id = u"00000000000000ff";
  bare.alertId = u"a";
  bare.trigger.record.lines = 1;
  const std::u16string bareJson = writeOccurrenceJson(bare);
  EXPECT_EQ(bareJson.find(u"pinned"), std::u16string::npos);
  EXPECT_EQ(bareJson.find(u"origin"), std::u16string::npos);
  auto bareRead = parseOccurrenceJson(bareJson);
  ASSERT_TRUE(bareRead);
  EXPECT_EQ(*bareRead, bare);
}

TEST(OccurrenceJsonTest, FaultsAreNamedByTheFirstFailedCheck) {
  const std::u16string good = writeOccurrenceJson(fullOccurrence());
  // Replaces the first hit only. A text that is not found is reported and the good JSON returned
  // unchanged, so a stale case cannot pass unnoticed.
  const auto with = [&](std::u16string_view from, std::u16string_view to) {
    std::u16string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::u16string::npos) << utf16ToUtf8(from);
    if (at != std::u16string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // Each case spoils one place of a good record, apart from the first, which is no JSON at all. A
  // missing version reads as 0. The record and its item both have the state "partial"; the first
  // hit is the record's own, hence a message without "item:". The range 5 to 21 ends one past the
  // 20 characters of the text.
  const struct {
    std::u16string text;
    std::u16string message;
  } cases[] = {
      {u"{", u"not valid JSON: "},
      {with(u"varnek.alertOccurrence", u"other"), u"not an alert occurrence"},
      {with(u"\"schemaVersion\":2", u"\"schemaVersion\":3"),
       u"occurrence schema version 3 is not supported (this Varnek reads 1 to 2)"},
      {with(u"\"schemaVersion\":2,", u""),
       u"occurrence schema version 0 is not supported (this Varnek reads 1 to 2)"},
      {with(u"\"id\":\"0123456789abcdef\"", u"\"id\":\"0123456789ABCDEF\""),
       u"\"id\" is not an occurrence id"},
      {with(u"\"state\":\"partial\"", u"\"state\":\"done\""), u"unknown \"severity\" or \"state\""},
      {with(u"\"match\":[[5,14]]", u"\"match\":[[5,21]]"),
       u"trigger: record: a match range is outside its text"},
      {with(u"\"payload\":\"item-1.jsonl\"", u"\"payload\":\"..\""),
       u"item: \"payload\" must be a file name in the occurrence's folder"},
      {with(u"\"totalBytes\"", u"\"trace\":{},\"totalBytes\""),
       u"trace: \"conditions\" must be a list of at most 64"},
      {with(u"\"kind\":\"schedule\"", u"\"kind\":\"forever\""), u"activation: unknown reason \"forever\""},
      {with(u"\"target\":\"monitor\"", u"\"target\":\"tab\""), u"activation: unknown target \"tab\""},
      {with(u"\"targetId\":\"m1\",", u""), u"activation: "},
  };
  // Only the start is compared, so details that follow it, such as the parser's own, may vary.
  for (const auto& entry : cases) {
    const std::u16string message = messageOf(entry.text);
    EXPECT_TRUE(message.starts_with(entry.message)) << utf16ToUtf8(message);
  }
  // A range that ends exactly at the text's end is inside it.
  EXPECT_TRUE(parseOccurrenceJson(with(u"\"match\":[[5,14]]", u"\"match\":[[5,20]]")));
}

TEST(OccurrenceJsonTest, ItemLinesReadBackAndOddLinesAreUnreadable) {
  const AlertOccurrence occurrence = fullOccurrence();
  // A payload line holds one of several kinds, and std::get throws if the line was read as another
  // kind than the one written.
  const auto record = parsePayloadLine(recordLineJson(occurrence.trigger.record));
  ASSERT_TRUE(record);
  EXPECT_EQ(std::get<KeptRecord>(record->content), occurrence.trigger.record);

  const GenerationLine generation{2, u"rotated - a new file at the path", u"/var/log/app.log",
                                  occurrence.trigger.source.identity};
  const auto gen = parsePayloadLine(generationLineJson(generation));
  ASSERT_TRUE(gen);
  EXPECT_EQ(std::get<GenerationLine>(gen->content), generation);

  // An event line as a saved log gives it: a message with a line end and a quote, cut, at level 5.
  KeptEvent event{
      4242, occurrence.triggered, 5, 4625, 12544, u"sshd", u"failed \"root\"\r\nfrom 10.0.0.7", true, false};
  // The record id comes first and the time second when there is one.
  const std::string eventLine = eventLineJson(event);
  EXPECT_TRUE(eventLine.starts_with(R"({"evt":{"rid":4242,"time":")")) << eventLine;
  const auto evt = parsePayloadLine(eventLine);
  ASSERT_TRUE(evt);
  EXPECT_EQ(std::get<KeptEvent>(evt->content), event);
  // Without a time the member is left out and the event reads back without one.
  event.time = 0;
  event.cut = false;
  // A time of 0 means none: the member is left out instead of being written as a date.
  EXPECT_EQ(eventLineJson(event).find("\"time\""), std::string::npos);
  EXPECT_EQ(std::get<KeptEvent>(parsePayloadLine(eventLineJson(event))->content), event);

  // Among the refused lines are an empty one, an object without content and one with two kinds at
  // once. Level 256 and task 65536 lie one past what 8 and 16 bits hold. An extra member and a
  // time that is not one are refused as well, not skipped.
  for (const char* line :
       {"", "{}", R"({"rec":{"rel":1},"gen":{"generation":2,"note":""}})",
        R"({"smp":{"t":"2026-01-01T00:00:00Z","v":1,"o":1}})", R"({"rec":{"rel":"x"}})",
        R"({"evt":{"rid":1,"level":256,"id":1,"task":0,"provider":"a","message":"m"}})",
        R"({"evt":{"rid":1,"level":2,"id":1,"task":65536,"provider":"a","message":"m"}})",
        R"({"evt":{"rid":1,"level":2,"id":1,"task":0,"provider":"a","message":"m","opcode":1}})",
        R"({"evt":{"rid":1,"time":"yesterday","level":2,"id":1,"task":0,"provider":"a","message":"m"}})"})
    EXPECT_FALSE(parsePayloadLine(line)) << line;
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A captured metric names its faults by the first failed check; a message already there wins.
TEST(SampleJsonTest, CapturedMetricEntryFaults) {
  // Only the member, without outer braces, so each case can wrap it with members of its own.
  const std::u16string definition =
      u"\"definition\":{\"provider\":\"pdh\",\"object\":\"Memory\",\"counter\":\"Available Bytes\","
      u"\"unit\":\"bytes\"}";
  // An empty expected message marks the entry that is readable; the loop derives the expected
  // return value from it.
  const std::pair<std::u16string, std::u16string_view> cases[] = {
      {u"{" + definition + u",\"label\":\"Free\"}", u""},
      {u"{\"label\":\"Free\"}", u"metric: no \"definition\""},
      {u"{" + definition + u",\"size\":1}", u"metric: unknown member \"size\""},
      {u"{" + definition + u",\"label\":5}", u"\"label\" must be text"},
      {u"{" + definition + u",\"problem\":true}", u"\"problem\" must be text"},
  };
  for (const auto& [json, expected] : cases) {
    const JsonParseResult parsed = parseJson(json, kDefaultJsonLimits);
    ASSERT_TRUE(parsed.node) << toUtf8(json);
    // Entry and faults are new in each round, because a fault left from one case would hide the
    // next one's message.
    MetricEntry entry;
    json::FieldFaults faults;
    EXPECT_EQ(readMetricEntry(*parsed.node, entry, faults), expected.empty()) << toUtf8(json);
    EXPECT_EQ(faults.first(), expected) << toUtf8(json);
    if (expected.empty()) {
      EXPECT_EQ(entry.label, u"Free");
    }
  }
  // The same faulty label as above, but a message is already noted: reading still fails, and the
  // earlier text stays.
  const JsonParseResult bad = parseJson(u"{" + definition + u",\"label\":5}", kDefaultJsonLimits);
  json::FieldFaults faults;
  faults.noteFirstFieldError(u"earlier");
  MetricEntry entry;
  EXPECT_FALSE(readMetricEntry(*bad.node, entry, faults));
  EXPECT_EQ(faults.first(), u"earlier");
}

TEST(SourceJsonTest, TheSourceObjectReadsBackAndRefusesWhatItDoesNotWrite) {
  SourceReference source;
  source.name = u"app.log";
  source.path = u"/var/log/app.log";
  source.identity.volumeSerial = 0x1234;
  source.identity.fileId[0] = 0xab;
  source.generation = 3;
  source.encoding = u"utf-8";
  JsonWriter writer;
  // writeSourceJson() writes a named member and not a whole document, so the braces are added
  // around it.
  writer.text += u'{';
  writeSourceJson(writer, u"source", source);
  writer.text += u'}';
  const JsonParseResult parsed = parseJson(writer.text, kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node) << utf16ToUtf8(writer.text);
  const JsonNode* member = JsonNode::member(*parsed.node, u"source");
  ASSERT_NE(member, nullptr);
  SourceReference read;
  json::FieldFaults faults;
  ASSERT_TRUE(readSourceJson(faults, *member, read)) << utf16ToUtf8(faults.first());
  EXPECT_EQ(read.name, source.name);
  EXPECT_EQ(read.identity, source.identity);
  EXPECT_EQ(read.generation, 3u);
  // The format was never set and reads back empty.
  EXPECT_TRUE(read.formatId.empty());

  struct Case {
    std::u16string text;
    bool readable;
  };
  // The text before the id, "fileId":" with its quotes, is 10 characters long, and the next four
  // give way to "ABCD". The length stays the same, so only the upper-case digits can be the reason
  // for refusal.
  const std::u16string upper = writer.text.substr(0, writer.text.find(u"\"fileId\":\"") + 10) + u"ABCD" +
                               writer.text.substr(writer.text.find(u"\"fileId\":\"") + 14);
  // Refused are an unknown member, a name given twice, a name that is a number and an id in upper
  // case.
  const Case cases[] = {
      {u"{\"source\":{\"name\":\"a\"}}", true},  // no fileId: the zero identity
      {u"{\"source\":{\"name\":\"a\",\"size\":1}}", false},
      {u"{\"source\":{\"name\":\"a\",\"name\":\"b\"}}", false},
      {u"{\"source\":{\"name\":1}}", false},
      {upper, false},
  };
  for (const Case& c : cases) {
    const JsonParseResult one = parseJson(c.text, kDefaultJsonLimits);
    ASSERT_TRUE(one.node) << utf16ToUtf8(c.text);
    SourceReference value;
    json::FieldFaults why;
    EXPECT_EQ(readSourceJson(why, *JsonNode::member(*one.node, u"source"), value), c.readable)
        << utf16ToUtf8(c.text) << " " << utf16ToUtf8(why.first());
    if (c.readable) {
      // Applies to the readable case, which has no id and must not get one from elsewhere.
      EXPECT_EQ(value.identity, FileIdentity{});
    }
  }
}

TEST(SourceJsonTest, AnIdTextReadsOnlyInItsWrittenForm) {
  // Sixteen hex digits for the volume, a dash, then two digits for each of the 16 file id bytes,
  // first byte first: "ab" is byte 0 and "09" byte 15.
  const std::u16string written = u"00000000000012ab-ab000000000000000000000000000009";
  const std::optional<FileIdentity> id = parseIdOrEmpty(written);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->volumeSerial, 0x12abU);
  EXPECT_EQ(id->fileId[0], 0xab);
  EXPECT_EQ(id->fileId[15], 9);
  EXPECT_EQ(fileIdentityText(*id), written);
  // Empty text is not a fault; it reads as the zero identity.
  EXPECT_EQ(parseIdOrEmpty(u""), FileIdentity{});
  // One character short, one too many, a single upper-case digit, and "+" in place of the dash.
  // Accepting any of them would give one identity several spellings.
  for (const std::u16string& bad :
       {written.substr(1), written + u"0", u"00000000000012aB" + written.substr(16),
        written.substr(0, 16) + u"+" + written.substr(17)})
    EXPECT_FALSE(parseIdOrEmpty(bad)) << utf16ToUtf8(bad);
}

}  // namespace
}  // namespace qv
