/*
 * Checks the inspector model that buildFileInspector makes from three inputs: a view id, a
 * document and a context holding the time, caret position, current record, alert rules, monitor
 * status and dated series. Most tests take sampleDocument(), change what they are about and read
 * the rows back by section and label through the small lookup helpers. One test calls the shared
 * text functions for ages, durations, level words and file events directly. Records and parsed
 * fields are passed by pointer, so the tests keep them alive while the model is built.
 */
#include "documents/inspector/FileInspector.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "documents/inspector/InspectorTexts.h"

namespace qv {
namespace {

constexpr std::uint32_t kViewId = 7;
constexpr std::int64_t kNow = 133'540'416'000'000'000;  // 2024-03-01 00:00 UTC

// A healthy, fully indexed file with a detected format and no pause, series or time range. Each
// call returns a new object, so a test can change its copy freely.
InspectorDocument sampleDocument() {
  InspectorDocument document;
  document.fileName = u"app.log";
  document.path = u"/var/log/app/app.log";
  document.folder = u"/var/log/app";
  document.size = 1536;
  document.encodingName = u"UTF-8";
  document.format.displayName = u"JSON Lines";
  document.format.shortName = u"JSONL";
  document.format.source = InspectorFormatSource::AutoDetected;
  document.format.usesDetectedFormat = true;
  document.format.detectedName = u"JSON Lines";
  document.format.confidenceText = u"high confidence";
  document.format.evidence = {u"20 of 20 lines are JSON objects"};
  // The three entries cover the cases of the candidate list: the chosen format, which is left out
  // of "Other candidates"; one shown without a score; and one with a low score, shown as "Plain
  // Text (10)".
  document.format.candidates = {{u"JSON Lines", false, true, true, 95, {u"objects"}},
                                {u"logfmt", true, false, false, 0, {u"no key=value pairs"}},
                                {u"Plain Text", false, false, false, 10, {u"always", u"fallback"}}};
  document.lineEndings = u"LF";
  document.hasLineIndex = true;
  document.lineIndexComplete = true;
  // The number of the line at the end of the file, not a count: 1235 here is shown as 1,234 lines.
  document.lineNumberAtEnd = 1235;
  document.opened = kNow;
  return document;
}

// A missing section is recorded as a failure, but the test goes on with an empty one instead of
// following a null pointer. That fallback is static because a reference to it is returned.
const InspectorSection& sectionOf(const InspectorModel& model, InspectorSectionId id) {
  const InspectorSection* section = model.section(id);
  EXPECT_NE(section, nullptr) << static_cast<int>(id);
  static const InspectorSection kEmpty;
  return section ? *section : kEmpty;
}

// Gives the first row with exactly this label, or null. The pointer leads into the section, so it
// must not outlive the model that owns it.
const InspectorRow* rowOf(const InspectorSection& section, std::u16string_view label) {
  for (const auto& row : section.rows) {
    if (row.label == label) return &row;
  }
  return nullptr;
}

// A missing row gives "<no row>", which lets tests expect absence and tell it from an empty value.
std::string valueOf(const InspectorModel& model, InspectorSectionId id, std::u16string_view label) {
  const InspectorRow* row = rowOf(sectionOf(model, id), label);
  return row ? toUtf8(row->value) : std::string("<no row>");
}

// Works like valueOf, but reads the smaller text that goes with the value, such as how a format
// was found.
std::string detailOf(const InspectorModel& model, InspectorSectionId id, std::u16string_view label) {
  const InspectorRow* row = rowOf(sectionOf(model, id), label);
  return row ? toUtf8(row->detail) : std::string("<no row>");
}

TEST(FileInspectorTest, HeaderAndSectionsOfAFileTab) {
  InspectorContext context;
  context.now = kNow;
  context.typeName = u"Log file";
  InspectorModel model = buildFileInspector(kViewId, sampleDocument(), context);
  EXPECT_EQ(model.hasDocument, 1u);
  EXPECT_EQ(model.viewId, kViewId);
  EXPECT_TRUE(model.findAvailable);
  EXPECT_TRUE(model.alertAvailable);
  EXPECT_EQ(model.name, u"app.log");
  EXPECT_TRUE(model.live);
  EXPECT_EQ(model.warning, u"");

  std::vector<InspectorSectionId> ids;
  for (const auto& section : model.sections) ids.push_back(section.id);
  // The order counts as well as the set. Live and DatedSeries are not present for this input; the
  // tests with a paused view and with a dated series do get them.
  EXPECT_EQ(ids, (std::vector<InspectorSectionId>{
                     InspectorSectionId::File, InspectorSectionId::Product, InspectorSectionId::TimeRange,
                     InspectorSectionId::Position, InspectorSectionId::Record, InspectorSectionId::Monitoring,
                     InspectorSectionId::Alerts, InspectorSectionId::Rotation, InspectorSectionId::Engine}));

  using Id = InspectorSectionId;
  EXPECT_EQ(valueOf(model, Id::File, u"Type"), "Log file");
  // 1536 / 1024 gives 1.50 KB, and the exact byte count follows with a thousands separator.
  EXPECT_EQ(valueOf(model, Id::File, u"Size"), "1.50 KB (1,536 bytes)");
  EXPECT_EQ(rowOf(sectionOf(model, Id::File), u"Folder")->action, InspectorAction::RevealInExplorer);
  EXPECT_EQ(sectionOf(model, Id::File).summary, u"1.50 KB");

  EXPECT_EQ(sectionOf(model, Id::Product).title, u"Varnek");
  EXPECT_EQ(detailOf(model, Id::Product, u"Encoding"), "detected");
  EXPECT_EQ(detailOf(model, Id::Product, u"Format"), "detected, high confidence");
  EXPECT_EQ(valueOf(model, Id::Product, u"Resolution"), "Auto-detected \xC2\xB7 high confidence");
  EXPECT_EQ(valueOf(model, Id::Product, u"Auto detector"), "<no row>");  // the detector decided
  EXPECT_EQ(valueOf(model, Id::Product, u"Evidence"), "20 of 20 lines are JSON objects");
  // Each candidate takes a line of its own, and its reasons are joined with semicolons.
  EXPECT_EQ(valueOf(model, Id::Product, u"Other candidates"),
            "logfmt: no key=value pairs\nPlain Text (10): always; fallback");
  EXPECT_EQ(valueOf(model, Id::Product, u"Lines"), "1,234");
  EXPECT_EQ(valueOf(model, Id::Product, u"Indexed"), "Yes");
  EXPECT_EQ(valueOf(model, Id::Product, u"Monitoring"), "While open");
  EXPECT_EQ(valueOf(model, Id::Product, u"Alerts"), "No rules");
  EXPECT_EQ(sectionOf(model, Id::Product).summary, u"JSONL, UTF-8");

  // The context has no caret position, so the section shrinks to a single row with a dash.
  EXPECT_EQ(valueOf(model, Id::Position, u"Line"), "-");
  EXPECT_EQ(sectionOf(model, Id::Position).rows.size(), 1u);
  EXPECT_EQ(sectionOf(model, Id::Record).rows.at(0).value, u"No record at this position.");
  EXPECT_EQ(sectionOf(model, Id::Alerts).summary, u"none");
  EXPECT_EQ(valueOf(model, Id::Rotation, u"Policy"), "Follow pathname (tail -F)");
  EXPECT_EQ(valueOf(model, Id::Rotation, u"File identity"), "-");
  EXPECT_EQ(valueOf(model, Id::Engine, u"Index head"), "0 B of 0 B");
}

TEST(FileInspectorTest, FormatChosenByConfigurationAndDetectorThatDiffers) {
  InspectorDocument document = sampleDocument();
  InspectorFormat& format = document.format;
  format.source = InspectorFormatSource::FolderRule;
  // Only the chosen format is replaced. The detected name from the sample stays JSON Lines, so the
  // two disagree in this test.
  format.displayName = u"Orders";
  format.isCustom = true;
  format.customProfileName = u"Orders";
  format.configurationPath = u"/var/log/app/.varnek";
  format.rulePattern = u"*.log";
  format.suggestsChange = true;
  format.highConfidence = true;
  // Says that the detector found another format than the one in use, which puts "differs" beside
  // the detector's row.
  format.detectedNamesResolutionFormat = false;
  // A configured format that cannot be used gets an error row of its own, with the reason as its
  // detail.
  format.warnings = {{true, u"custom:gone", u"not installed or disabled"}};
  InspectorModel model = buildFileInspector(kViewId, document, InspectorContext{});
  using Id = InspectorSectionId;
  EXPECT_EQ(detailOf(model, Id::Product, u"Format"), "configured, custom profile Orders");
  EXPECT_EQ(valueOf(model, Id::Product, u"Resolution"), "Folder rule");
  EXPECT_EQ(valueOf(model, Id::Product, u"Configuration"), "/var/log/app/.varnek");
  EXPECT_EQ(valueOf(model, Id::Product, u"Rule"), "*.log");
  EXPECT_EQ(valueOf(model, Id::Product, u"Auto detector"),
            "JSON Lines");  // no confidence for a custom format
  EXPECT_EQ(detailOf(model, Id::Product, u"Auto detector"), "differs");
  EXPECT_EQ(valueOf(model, Id::Product, u"Content detector"), "JSON Lines \xC2\xB7 high confidence");
  const InspectorRow* warning = rowOf(sectionOf(model, Id::Product), u"Configured");
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(warning->error);
  EXPECT_EQ(warning->detail, u"not installed or disabled");
  // The evidence is still in the document, but it explains a detected format, so it is not shown
  // when a folder rule decided.
  EXPECT_EQ(valueOf(model, Id::Product, u"Evidence"), "<no row>");
}

TEST(FileInspectorTest, EmptyFileAndPausedViewWithNewLines) {
  InspectorDocument document = sampleDocument();
  document.size = 0;
  document.paused = true;
  document.newLinesSincePause = 12345;
  InspectorContext context;
  // The caret is at byte 0 of a file of 0 bytes. Dividing the two has no result, so this case has
  // to be settled separately, and the expected position is 100.0%.
  context.position = InspectorPosition{kViewId, 0, 1, true, 1, true};
  InspectorModel model = buildFileInspector(kViewId, document, context);
  using Id = InspectorSectionId;
  EXPECT_FALSE(model.live);
  // The count is kept as a plain number for the header and shown again in the Live section as
  // 12,345.
  EXPECT_EQ(model.newWhilePaused, 12345u);
  EXPECT_EQ(valueOf(model, Id::File, u"Size"), "0 B (0 bytes)");
  EXPECT_EQ(valueOf(model, Id::Position, u"Position"), "100.0%");
  EXPECT_EQ(sectionOf(model, Id::Position).summary, u"line 1");
  EXPECT_EQ(valueOf(model, Id::Live, u"State"), "PAUSED");
  EXPECT_EQ(valueOf(model, Id::Live, u"New while paused"), "12,345");
  EXPECT_EQ(valueOf(model, Id::Live, u"Since opened"), "+0 B");
  EXPECT_EQ(sectionOf(model, Id::Live).summary, u"PAUSED");
}

TEST(FileInspectorTest, AlertRuleCountsAndMonitorConnection) {
  struct Case {
    std::vector<InspectorAlertRule> rules;
    const char* text;
  };
  // The flag says whether a rule is enabled. The Product row counts enabled rules only, so the
  // first case gives "1 rule" there while the Alerts summary counts 3. A single disabled rule
  // gives "0 rules", unlike an empty list, which gives "No rules".
  const Case kCases[] = {
      {{{u"a", true}, {u"b", false}, {u"c", false}}, "1 rule"},
      {{{u"a", true}, {u"b", true}}, "2 rules"},
      {{{u"a", false}}, "0 rules"},
  };
  for (const auto& c : kCases) {
    InspectorContext context;
    context.alertRules = c.rules;
    InspectorModel model = buildFileInspector(kViewId, sampleDocument(), context);
    EXPECT_EQ(valueOf(model, InspectorSectionId::Product, u"Alerts"), c.text);
    EXPECT_EQ(sectionOf(model, InspectorSectionId::Alerts).summary,
              asciiToUtf16(std::to_string(c.rules.size()) + " rules"));
  }

  InspectorContext context;
  context.now = kNow;
  InspectorMonitorStatus status;
  status.location = InspectorMonitorLocation::NetworkShare;
  status.connection = InspectorMonitorConnection::Reconnecting;
  // A single failed check must give the singular "1 check".
  status.failedChecks = 1;
  status.checksOn = true;
  // Given in milliseconds and shown as 2 s. While the connection is being restored, the Detection
  // row words it as a retry interval.
  status.checkIntervalMs = 2000;
  // Four seconds back is still under the five-second step at which ages begin to be counted, so it
  // reads "just now".
  status.lastCheck = kNow - 4 * kTicksPerSecond;
  context.monitor = status;
  InspectorModel model = buildFileInspector(kViewId, sampleDocument(), context);
  using Id = InspectorSectionId;
  EXPECT_EQ(valueOf(model, Id::Monitoring, u"Connection"), "Reconnecting - 1 check could not reach it");
  EXPECT_EQ(valueOf(model, Id::Monitoring, u"Detection"), "Retrying every 2 s (backing off)");
  EXPECT_EQ(valueOf(model, Id::Monitoring, u"Location"), "Network share");
  EXPECT_EQ(valueOf(model, Id::Monitoring, u"Last check"), "just now");
}

TEST(FileInspectorTest, AgesAndOtherSharedTexts) {
  struct Case {
    std::int64_t secondsAgo;
    const char* text;
  };
  // The pairs sit on both sides of each step: 4 and 5 seconds, 59 and 60 seconds. Minutes are
  // rounded down, so 3599 s is 59 min, and a time 10 s in the future reads "just now".
  const Case kCases[] = {{4, "just now"},   {5, "5 s ago"},       {59, "59 s ago"},
                         {60, "1 min ago"}, {3599, "59 min ago"}, {-10, "just now"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(toUtf8(formatAge(kNow - c.secondsAgo * kTicksPerSecond, kNow)), c.text) << c.secondsAgo;
  }
  // Zero stands for no time at all and gives an empty text, not a very old age.
  EXPECT_EQ(formatAge(0, kNow), u"");
  // From 3600 s on, a local time replaces the relative age. The expected text is made with
  // formatLocalTime, so the check does not depend on the time zone of the machine.
  EXPECT_EQ(formatAge(kNow - 3600 * kTicksPerSecond, kNow),
            formatLocalTime(kNow - 3600 * kTicksPerSecond, false, false));
  // At 72000 s, which is 20 hours, the first flag is on as well, unlike one hour back.
  EXPECT_EQ(formatAge(kNow - 72000 * kTicksPerSecond, kNow),
            formatLocalTime(kNow - 72000 * kTicksPerSecond, true, false));

  // Letter case does not matter, and the single letters E and F count too.
  for (std::u16string_view word :
       {u"ERROR", u"err", u"Fatal", u"CRITICAL", u"alert", u"emergency", u"E", u"f"}) {
    EXPECT_TRUE(isErrorLevelWord(word)) << toUtf8(word);
  }
  // The whole word has to match: "EE" is not taken for "E", and neither a warning nor an empty
  // level is an error.
  for (std::u16string_view word : {u"WARN", u"INFO", u"EE", u"", u"Information"}) {
    EXPECT_FALSE(isErrorLevelWord(word)) << toUtf8(word);
  }
  EXPECT_EQ(fileEventText(1), u"File replaced (rotation)");
  EXPECT_EQ(fileEventText(9), u"Network source back");
  // A number without a known event gives an empty text.
  EXPECT_EQ(fileEventText(10), u"");
  EXPECT_EQ(formatDurationMs(250), u"250 ms");
  // The unit grows with the value, and a decimal appears only when it is needed: 1500 ms is 1.5 s
  // but 30000 ms is 30 s. 300000 ms is 5 min and 7200000 ms is 2 h.
  EXPECT_EQ(formatDurationMs(1500), u"1.5 s");
  EXPECT_EQ(formatDurationMs(30000), u"30 s");
  EXPECT_EQ(formatDurationMs(300000), u"5 min");
  EXPECT_EQ(formatDurationMs(7200000), u"2 h");
  // Only the leading "2024-" is removed, and only when the flag says that the year is shared.
  EXPECT_EQ(dropSharedYear(true, u"2024-03-01 10:00:00"), u"03-01 10:00:00");
  EXPECT_EQ(dropSharedYear(false, u"2024-03-01 10:00:00"), u"2024-03-01 10:00:00");
}

// A record "{"a":{"b":"x"},"level":"ERROR","msg":"..."}" with nested fields whose ranges hold the caret.
TEST(FileInspectorTest, StructuredRecordRowsAndTheCaretsField) {
  // One unit more than the 400 that a row shows, so this value has to be cut.
  std::u16string longValue(401, u'v');
  std::u16string text = u"a={b=x} level=ERROR msg=" + longValue + u" tabbed=1\t2";
  ParsedRecord parsed;
  parsed.parsed = true;
  // The numbers are the start and end of the name, then of the value, counted in UTF-16 units with
  // the end excluded: "a" is 0 to 1 and "{b=x}" is 2 to 7.
  parsed.addField(text, u"a", 0, 1, 2, 7);                         // "{b=x}"
  parsed.addField(text, u"b", 3, 4, 5, 6, SemanticRole::None, 1);  // "x" inside it
  parsed.addField(text, u"level", 8, 13, 14, 19);
  parsed.addField(text, u"msg", 20, 23, 24, 24 + 401);
  // The long value starts at unit 24 and ends at 425, where a blank stands, so the next name
  // begins at 426.
  auto tabbed = static_cast<std::uint32_t>(24 + 401 + 1);
  parsed.addField(text, u"tabbed", tabbed, tabbed + 6, tabbed + 7, tabbed + 10);

  InspectorRecord record;
  record.ok = true;
  record.start = 1000;
  record.end = 1000 + text.size() * 2;  // two bytes per unit, to show the mapping
  record.text = text;
  // Maps each unit of the text to its byte offset within the record. There is one entry per unit
  // and none for the position after the last.
  for (std::uint32_t i = 0; i < text.size(); ++i) record.byteOffsets.push_back(i * 2);
  record.parsed = &parsed;
  record.lineNumber = 5;
  record.lineNumberKnown = true;

  InspectorContext context;
  // The caret is a byte offset in the file: unit 5 lies 10 bytes into the record, so it is at
  // 1010.
  context.position = InspectorPosition{kViewId, 1000 + 5 * 2, 5, true, 6, true};  // on "x"
  context.currentRecord = &record;
  InspectorModel model = buildFileInspector(kViewId, sampleDocument(), context);
  const InspectorSection& section = sectionOf(model, InspectorSectionId::Record);
  ASSERT_EQ(section.rows.size(), 5u);
  EXPECT_EQ(model.recordStart, 1000u);
  EXPECT_EQ(section.summary, u"5 fields");
  ASSERT_EQ(section.actions.size(), 1u);
  EXPECT_EQ(section.actions[0].action, InspectorAction::InspectRecord);

  // A row's range runs from the start of the name to the end of the value. Units 0 to 7 become
  // bytes 0 to 14, and the record's start of 1000 is added.
  const InspectorRow& outer = section.rows[0];
  EXPECT_EQ(outer.rangeStart, 1000u);
  EXPECT_EQ(outer.rangeEnd, 1014u);
  // Units 3 to 6 become 1006 to 1012. The caret at 1010 is inside this range and inside the outer
  // one, which is 14 bytes long against 6.
  const InspectorRow& inner = section.rows[1];
  EXPECT_EQ(inner.indent, 1);
  EXPECT_EQ(inner.rangeStart, 1006u);
  EXPECT_EQ(inner.rangeEnd, 1012u);
  ASSERT_TRUE(model.selectedRow);
  EXPECT_EQ(*model.selectedRow, 1u);  // the shorter of the two fields that hold the caret
  // The selection is a pair of indexes: one into the model's sections, the other into the rows of
  // that section.
  EXPECT_EQ(model.sections.at(*model.selectedSection).id, InspectorSectionId::Record);

  EXPECT_TRUE(section.rows[2].error);  // severity role with an error word
  const InspectorRow& message = section.rows[3];
  // Only the shown value is cut, with an ellipsis as its last character. The full value stays
  // whole, and the detail gives its length.
  EXPECT_EQ(message.value, std::u16string(400, u'v') + u"\u2026");
  EXPECT_EQ(message.fullValue, longValue);
  EXPECT_EQ(message.detail, u"401 characters");
  EXPECT_TRUE(message.wrap);
  const InspectorRow& tab = section.rows[4];
  // A tab inside a field is shown as one blank, while the full value keeps the tab.
  EXPECT_EQ(tab.value, u"1 2");
  EXPECT_EQ(tab.fullValue, u"1\t2");
  // This value ends at unit 436, the length of the text, for which byteOffsets has no entry. The
  // record's end of 1872 is used instead.
  EXPECT_EQ(tab.rangeEnd, record.end);  // past the last unit: the record's end
  EXPECT_EQ(tab.fieldIndex, 4u);
  EXPECT_TRUE(tab.isField);
}

TEST(FileInspectorTest, PlainTextRecord) {
  // Holds two tabs at different columns, a control character and a line break, to show how plain
  // text is made readable.
  std::u16string text = u"a\tb\u0001c\nxy\tz";
  InspectorRecord record;
  record.ok = true;
  record.start = 10;
  record.end = 23;
  record.text = text;
  record.lineCount = 2;
  record.lineNumber = 3;
  record.lineNumberKnown = true;
  InspectorContext context;
  context.position = InspectorPosition{kViewId, 12, 3, true, 3, true};
  context.currentRecord = &record;
  InspectorDocument document = sampleDocument();
  // Gives the position a round share: the caret at byte 12 of 40 is 30.0%.
  document.size = 40;
  // Lets the control character U+0001 appear as a bar in the Text row.
  document.showFieldSeparators = true;
  InspectorModel model = buildFileInspector(kViewId, document, context);
  using Id = InspectorSectionId;
  EXPECT_EQ(valueOf(model, Id::Record, u"Bytes"), "10 - 23");
  EXPECT_EQ(valueOf(model, Id::Record, u"Length"), "13 bytes, 2 lines");
  // Tabs run to the next multiple of four columns, counted anew on each line: after "a" that takes
  // three blanks, after "xy" two.
  EXPECT_EQ(valueOf(model, Id::Record, u"Text"), "a   b|c\nxy  z");
  // The unchanged text stays available beside the readable one, with its tabs and control
  // character.
  EXPECT_EQ(rowOf(sectionOf(model, Id::Record), u"Text")->fullValue, text);
  EXPECT_EQ(sectionOf(model, Id::Record).summary, u"plain text");
  EXPECT_EQ(valueOf(model, Id::Position, u"Record"), "2 lines from line 3");
  EXPECT_EQ(valueOf(model, Id::Position, u"Position"), "30.0%");

  // This record has only an error and no text, so the error message becomes the first row of the
  // section.
  InspectorRecord failed;
  failed.error = u"Cannot read the record: I/O error";
  context.currentRecord = &failed;
  model = buildFileInspector(kViewId, document, context);
  EXPECT_EQ(sectionOf(model, Id::Record).rows.at(0).value, u"Cannot read the record: I/O error");
}

TEST(FileInspectorTest, TimeRangeStates) {
  InspectorDocument document = sampleDocument();
  // A reference into the document: each change below is seen by the next build, and fields set for
  // an earlier state stay set.
  InspectorTimeRange& range = document.timeRange;
  using Id = InspectorSectionId;

  range.state = InspectorTimeState::None;
  range.plainText = true;
  InspectorModel model = buildFileInspector(kViewId, document, InspectorContext{});
  EXPECT_EQ(sectionOf(model, Id::TimeRange).rows.at(1).value, u"Plain text has no record times.");
  // Without any record times there is nothing to go to, so no action is offered. A range that has
  // not been read yet does offer one.
  EXPECT_TRUE(sectionOf(model, Id::TimeRange).actions.empty());

  range.state = InspectorTimeState::NotRead;
  // 256 shifted left by 20 bits is 256 MB in bytes, the limit named in the State row.
  range.automaticLimit = 256ull << 20;
  model = buildFileInspector(kViewId, document, InspectorContext{});
  EXPECT_EQ(valueOf(model, Id::TimeRange, u"State"), "Not read yet (files over 256 MB are read when asked)");
  EXPECT_EQ(sectionOf(model, Id::TimeRange).actions.at(0).action, InspectorAction::GoToTime);

  // Builds a time on the full hour in 2024. The result of ticksFromParts is dereferenced
  // unchecked, so only real dates may be passed.
  auto at = [](int month, int day, int hour) { return *ticksFromParts(2024, month, day, hour, 0, 0, 0); };
  range.state = InspectorTimeState::Complete;
  range.span.local = TickRange{at(3, 1, 10), at(3, 2, 11)};
  range.recordsWithTime = 1200;
  range.recordsWithoutTime = 3;
  model = buildFileInspector(kViewId, document, InspectorContext{});
  EXPECT_EQ(valueOf(model, Id::TimeRange, u"From"), "03-01 10:00:00.000");  // the shared year said by neither
  EXPECT_EQ(valueOf(model, Id::TimeRange, u"To"), "03-02 11:00:00.000");
  EXPECT_EQ(valueOf(model, Id::TimeRange, u"Records"), "1,200 with a date and time");
  // Records without a time are not dropped in silence: the last row gives their number.
  EXPECT_EQ(sectionOf(model, Id::TimeRange).rows.back().value, u"3 without one (not in the range)");

  range.state = InspectorTimeState::Partial;
  range.bytesRead = 512;
  // Both ends are in the same year again, but here the From row keeps the year, unlike the
  // complete range above. Its label also says that the range may still grow.
  range.span.local = TickRange{at(3, 1, 10), at(3, 1, 11)};
  model = buildFileInspector(kViewId, document, InspectorContext{});
  EXPECT_EQ(valueOf(model, Id::TimeRange, u"State"), "Partial - read 512 B of 1.50 KB");
  EXPECT_EQ(valueOf(model, Id::TimeRange, u"From (so far)"), "2024-03-01 10:00:00.000");
}

TEST(FileInspectorTest, DatedSeriesAndRotation) {
  InspectorDocument document = sampleDocument();
  // Changes the policy text from following the path, which the sample gives, to following the file
  // that was opened.
  document.followOriginal = true;
  // Shown in hexadecimal at fixed width: the volume is filled up to 8 digits, and the file's bytes
  // are written in order, two digits each, so the leading zeros stay.
  document.identity = InspectorFileIdentity{0x803, {0, 0, 0, 0, 0, 0x12, 0x34, 0x56}};
  document.rotationGeneration = 1234;
  // One event serves two rows: its age appears under Rotation, and its text with the age under
  // Monitoring. 90 s is rounded down to 1 min.
  document.lastFileEvent = InspectorFileEvent{1, kNow - 90 * kTicksPerSecond};
  InspectorContext context;
  context.now = kNow;
  InspectorSeries series;
  series.state = InspectorSeriesState::Following;
  series.pattern = u"app-{yyyy}{MM}{dd}.log";
  series.filesFitting = 3;
  // A day number counted from 1970-01-01, not a tick count like the other times here.
  series.currentDay = 19783;  // 2024-03-01
  context.series = series;
  context.previousFilesListed = 2;
  InspectorModel model = buildFileInspector(kViewId, document, context);
  using Id = InspectorSectionId;
  EXPECT_EQ(valueOf(model, Id::Rotation, u"Policy"), "Follow original file (tail -f)");
  EXPECT_EQ(valueOf(model, Id::Rotation, u"File identity"), "volume 00000803, file 0000000000123456");
  EXPECT_EQ(valueOf(model, Id::Rotation, u"Generation"), "1,234");
  EXPECT_EQ(valueOf(model, Id::Rotation, u"Last rotation"), "1 min ago");
  EXPECT_EQ(valueOf(model, Id::Monitoring, u"Last event"), "File replaced (rotation), 1 min ago");
  EXPECT_EQ(valueOf(model, Id::Product, u"Dated rotation"), "Following - app-{yyyy}{MM}{dd}.log");
  EXPECT_EQ(valueOf(model, Id::DatedSeries, u"Mode"), "Auto (off in Settings)");
  // The series gives no reason, so the row is left out instead of being shown empty.
  EXPECT_EQ(valueOf(model, Id::DatedSeries, u"Why"), "<no row>");
  EXPECT_EQ(detailOf(model, Id::DatedSeries, u"Pattern"), "3 files in the folder fit");
  EXPECT_EQ(valueOf(model, Id::DatedSeries, u"Current"), "2024-03-01");
  EXPECT_EQ(valueOf(model, Id::DatedSeries, u"Next file"), "Waiting");
  EXPECT_EQ(valueOf(model, Id::DatedSeries, u"Rotation history"), "2 previous files listed");

  context.isPreviousFile = true;
  // Changed through the context, because that is what the build reads; the local series is no
  // longer used.
  context.series->currentPath = u"/var/log/app/app-20240302.log";
  model = buildFileInspector(kViewId, document, context);
  // Only the last part of the path is shown.
  EXPECT_EQ(valueOf(model, Id::DatedSeries, u"Current file"), "app-20240302.log");
  EXPECT_EQ(sectionOf(model, Id::DatedSeries).summary, u"previous file");
  // In a tab that shows a previous file, the row stays but no longer offers an action.
  EXPECT_EQ(rowOf(sectionOf(model, Id::Product), u"Dated rotation")->action, InspectorAction::None);
}

}  // namespace
}  // namespace qv
