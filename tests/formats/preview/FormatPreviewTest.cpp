#include "formats/preview/FormatPreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/preview/SamplePreview.h"

namespace qv {
namespace {

FieldDefinition previewField(std::u16string id, std::u16string group,
                             SemanticRole role = SemanticRole::None) {
  FieldDefinition f;
  f.id = std::move(id);
  f.groupName = std::move(group);
  f.role = role;
  return f;
}

// "<date> <time> <LEVEL> <message>" lines.
FormatDefinition lineProfile() {
  FormatDefinition d;
  d.id = u"test.lines";
  d.name = u"Test lines";
  d.envelope = u"^(?<time>\\d{4}-\\d\\d-\\d\\d \\S+) (?<level>[A-Z]+) (?<msg>.*)$";
  d.fields = {previewField(u"time", u"time", SemanticRole::Timestamp),
              previewField(u"level", u"level", SemanticRole::Severity),
              previewField(u"msg", u"msg", SemanticRole::Message)};
  d.renumberPaths();
  return d;
}

FormatDefinition multiLineProfile(std::uint32_t maxLines = 200) {
  FormatDefinition d = lineProfile();
  d.framing.kind = FramingKind::Multiline;
  d.framing.recordStart = u"^\\d{4}-";
  d.framing.maxLines = maxLines;
  return d;
}

FormatDefinition delimitedProfile(HeaderMode header) {
  FormatDefinition d;
  d.id = u"test.csv";
  d.framing.kind = FramingKind::Delimited;
  d.framing.header = header;
  d.fields = {previewField(u"when", u"time", SemanticRole::Timestamp),
              previewField(u"text", u"message", SemanticRole::Message)};
  if (header == HeaderMode::None) {  // columns are read by number then
    d.fields[0].groupNumber = 1;
    d.fields[1].groupNumber = 2;
  }
  d.renumberPaths();
  return d;
}

FormatSample sampleOf(std::u16string text, std::u16string fileName = {}) {
  FormatSample sample;
  sample.text = std::move(text);
  sample.fileName = std::move(fileName);
  return sample;
}

std::shared_ptr<const FormatPreview> preview(const FormatDefinition& d, const FormatSample& sample) {
  return buildFormatPreview(d, sample, 7);
}

const PreviewStep* stepTitled(const FormatPreview& p, std::u16string_view title) {
  for (const auto& step : p.steps) {
    if (step.title == title) return &step;
  }
  return nullptr;
}

std::string describe(const FormatPreview& p) {
  std::string out;
  for (const auto& step : p.steps) {
    out += toUtf8(step.title) + " [" + std::to_string(static_cast<int>(step.status)) + "] " +
           toUtf8(step.text) + " @" + toUtf8(step.location) + "\n";
  }
  return out;
}

void expectStep(const FormatPreview& p, std::u16string_view title, PreviewStepStatus status,
                std::u16string_view text, std::u16string_view location) {
  const PreviewStep* step = stepTitled(p, title);
  ASSERT_NE(step, nullptr) << toUtf8(title) << "\n" << describe(p);
  EXPECT_EQ(step->status, status) << toUtf8(title) << "\n" << describe(p);
  EXPECT_EQ(step->text, text) << describe(p);
  EXPECT_EQ(step->location, location) << toUtf8(title);
}

std::u16string lines(int count, std::u16string_view prefix = u"2024-03-01 10:00:0") {
  std::u16string text;
  for (int i = 0; i < count; ++i)
    text += std::u16string(prefix) + u"0 INFO record " + utf8ToUtf16(std::to_string(i)) + u"\n";
  return text;
}

TEST(FormatPreviewTest, ADefinitionWithErrorsSkipsEveryStepAndParsesNothing) {
  FormatDefinition d = lineProfile();
  d.framing.kind = FramingKind::Multiline;  // no record start: the first error
  d.framing.maxLines = 0;
  auto p = preview(d, sampleOf(u"2024-03-01 10:00:00 INFO hello"));
  EXPECT_EQ(p->generation, 7u);
  ASSERT_EQ(p->steps.size(), 8u) << describe(*p);
  EXPECT_EQ(p->steps[0].title, u"Definition");
  EXPECT_EQ(p->steps[0].status, PreviewStepStatus::Error);
  EXPECT_EQ(p->steps[0].text,
            u"2 errors - Multiline framing needs \"recordStart\" (the pattern of a record's first line)");
  EXPECT_EQ(p->steps[0].location, u"framing.recordStart");
  const char16_t* expected[] = {
      u"Detection", u"Framing", u"Common extraction", u"Record type", u"Specific extraction",
      u"Semantics", u"Summary"};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(p->steps[i + 1].title, expected[i]);
    EXPECT_EQ(p->steps[i + 1].status, PreviewStepStatus::Skipped);
    EXPECT_EQ(p->steps[i + 1].text, u"the definition has errors - the saved format stays in force");
    EXPECT_TRUE(p->steps[i + 1].location.empty());
  }
  EXPECT_TRUE(p->record.fields.empty());
  EXPECT_TRUE(p->recordRanges.empty());
}

TEST(FormatPreviewTest, AValidLineRecordIsExplainedStepByStep) {
  FormatDefinition d = lineProfile();
  d.fileMatch.extensions = {u"log"};  // names without a content test: one warning
  auto p = preview(d, sampleOf(u"2024-03-01 10:00:00 ERROR disk full\r\nnot a record\r\n\r\n", u"app.log"));
  expectStep(*p, u"Definition", PreviewStepStatus::Warning, u"valid, 1 warning", u"");
  expectStep(*p, u"Detection", PreviewStepStatus::Ok, u"file name - wins over built-in detection",
             u"fileMatch");
  expectStep(*p, u"Framing", PreviewStepStatus::Info,
             u"one record per line - 2 records; the first is previewed", u"framing");
  expectStep(*p, u"Common extraction", PreviewStepStatus::Ok, u"3 of 3 fields", u"envelope.pattern");
  expectStep(*p, u"Record type", PreviewStepStatus::Info, u"no record types", u"recordTypes");
  expectStep(*p, u"Semantics", PreviewStepStatus::Ok, u"Timestamp, Severity, Message", u"fields");
  expectStep(*p, u"Summary", PreviewStepStatus::Ok, u"ERROR", u"presentation.summary");
  EXPECT_EQ(p->recordText, u"2024-03-01 10:00:00 ERROR disk full");
  ASSERT_EQ(p->recordRanges.size(), 2u);
  EXPECT_EQ(p->record.kind, kFormatCustom);
  ASSERT_NE(p->record.fieldByName(u"msg"), nullptr);
  EXPECT_EQ(p->record.fieldByName(u"msg")->value, u"disk full");
  EXPECT_TRUE(p->summaryShown);
  ASSERT_TRUE(p->context);
  EXPECT_EQ(p->context->kind, kFormatCustom);
  EXPECT_EQ(p->context->customFormat, p->compiled);
}

TEST(FormatPreviewTest, TheSummaryIsLaidOutByTheProfilesOwnSettings) {
  FormatDefinition d = lineProfile();
  d.summary.title = {u"msg"};
  d.summary.secondary = {u"time"};
  auto p = preview(d, sampleOf(u"2024-03-01 10:00:00 ERROR disk full\n", u"app.log"));
  expectStep(*p, u"Summary", PreviewStepStatus::Ok, u"disk full", u"presentation.summary");
  ASSERT_TRUE(p->summaryShown);
  ASSERT_FALSE(p->summary.sections.empty());
  EXPECT_EQ(p->summary.sections.back().caption, u"Details");
}

TEST(FormatPreviewTest, ARecordTheCommonPatternMissesSaysSo) {
  auto p = preview(lineProfile(), sampleOf(u"hello world"));
  expectStep(*p, u"Framing", PreviewStepStatus::Ok, u"one record per line", u"framing");
  expectStep(*p, u"Common extraction", PreviewStepStatus::Error,
             u"the common pattern does not match this record", u"envelope.pattern");
  expectStep(*p, u"Semantics", PreviewStepStatus::Skipped, u"no fields", u"");
  expectStep(*p, u"Summary", PreviewStepStatus::Skipped, u"no fields", u"presentation.summary");
  EXPECT_FALSE(p->summaryShown);
  EXPECT_EQ(p->parse.status, MatchOutcome::EnvelopeMissed);
}

TEST(FormatPreviewTest, DetectionExplainsNameAndContent) {
  struct Case {
    std::vector<std::u16string> extensions;
    std::u16string content;
    std::u16string fileName;
    PreviewStepStatus status;
    std::u16string_view text;
    std::u16string_view location;
  };
  const Case cases[] = {
      {{},
       u"",
       u"a.log",
       PreviewStepStatus::Info,
       u"no detection rules - files use this format only where you choose it (View As, Use For)",
       u"fileMatch"},
      {{u"log"},
       u"^\\d{4}-",
       u"a.log",
       PreviewStepStatus::Ok,
       u"file name and content 2 of 3 lines - wins over built-in detection",
       u"fileMatch"},
      {{},
       u"^\\d{4}-",
       u"a.txt",
       PreviewStepStatus::Ok,
       u"content 2 of 3 lines - used where built-in detection finds nothing",
       u"fileMatch"},
      {{},
       u"^nothing",
       u"a.txt",
       PreviewStepStatus::Warning,
       u"the content pattern does not match enough lines (content 0 of 3 lines)",
       u"fileMatch.content"},
      {{u"log"},
       u"^\\d{4}-",
       u"a.txt",
       PreviewStepStatus::Warning,
       u"\"a.txt\" does not match the extensions / names; content 2 of 3 lines",
       u"fileMatch"},
      {{u"log"},
       u"^\\d{4}-",
       u"",
       PreviewStepStatus::Warning,
       u"the sample has no file name to test (content 2 of 3 lines)",
       u"fileMatch"},
  };
  for (const Case& c : cases) {
    FormatDefinition d = lineProfile();
    d.fileMatch.extensions = c.extensions;
    d.fileMatch.content = c.content;
    d.fileMatch.minLines = 2;
    // The last line has no line feed of its own: the preview adds one so that it is tested too.
    auto p =
        preview(d, sampleOf(u"2024-03-01 10:00:00 INFO a\n  more\n2024-03-01 10:00:01 INFO b", c.fileName));
    expectStep(*p, u"Detection", c.status, c.text, c.location);
  }
}

TEST(FormatPreviewTest, MultiLineRecordsAreFramedAndListed) {
  auto p = preview(multiLineProfile(), sampleOf(u"2024-03-01 10:00:00 ERROR failed\n"
                                                u"java.lang.IllegalStateException: boom\n"
                                                u"\tat a.B.c(B.java:1)\n"
                                                u"\tat a.B.main(B.java:5)\n"
                                                u"2024-03-01 10:00:01 INFO next\n"));
  expectStep(*p, u"Framing", PreviewStepStatus::Ok, u"2 records: lines 1-4, line 5", u"framing");
  EXPECT_EQ(p->recordText,
            u"2024-03-01 10:00:00 ERROR failed\njava.lang.IllegalStateException: boom\n"
            u"\tat a.B.c(B.java:1)\n\tat a.B.main(B.java:5)");
  std::vector<std::u16string> listing;
  bool inListing = false;
  for (const auto& step : p->steps) {
    inListing = inListing || step.title == u"Record 1";
    if (inListing) listing.push_back(step.title + u"|" + step.text);
  }
  const std::vector<std::u16string> expected = {
      u"Record 1|lines 1-4 · 4 source lines · previewed",
      u"|    1  2024-03-01 10:00:00 ERROR failed",
      u"|    2  java.lang.IllegalStateException: boom",
      u"|    3  \tat a.B.c(B.java:1)",
      u"|    4  \tat a.B.main(B.java:5)",
      u"Record 2|line 5 · 1 source line",
      u"|    5  2024-03-01 10:00:01 INFO next",
  };
  EXPECT_EQ(listing, expected) << describe(*p);
}

TEST(FormatPreviewTest, MultiLineFramingWarnings) {
  struct Case {
    std::u16string sample;
    std::uint32_t maxLines;
    PreviewStepStatus status;
    std::u16string_view text;
    std::u16string_view location;
  };
  const Case cases[] = {
      {u"one\ntwo\n", 200, PreviewStepStatus::Warning,
       u"no line matches the record start - the whole sample would be one record", u"framing.recordStart"},
      {u"  orphan\n2024-03-01 10:00:00 INFO a\n", 200, PreviewStepStatus::Warning,
       u"the first line is a continuation - in a file it would join the previous record (orphan "
       u"continuation)",
       u"framing.recordStart"},
      {u"2024-03-01 10:00:00 INFO a\n  b\n  c\n", 2, PreviewStepStatus::Warning,
       u"a record reaches Max lines (2) - it is split there", u"framing.maxLines"},
      {lines(3), 200, PreviewStepStatus::Info,
       u"every line starts a record - is the record start pattern too broad?", u"framing.recordStart"},
      {lines(10), 200, PreviewStepStatus::Info,
       u"every line starts a record - is the record start pattern too broad?", u"framing.recordStart"},
  };
  for (const Case& c : cases) {
    auto p = preview(multiLineProfile(c.maxLines), sampleOf(c.sample));
    expectStep(*p, u"Framing", c.status, c.text, c.location);
  }
}

TEST(FormatPreviewTest, LongSamplesAreListedWithinTheirLimits) {
  // Ten records of two lines: the ranges list stops after eight.
  std::u16string tenRecords;
  for (int i = 0; i < 10; ++i) tenRecords += u"2024-03-01 10:00:00 INFO r\n  more\n";
  auto ten = preview(multiLineProfile(), sampleOf(tenRecords));
  expectStep(*ten, u"Framing", PreviewStepStatus::Ok,
             u"10 records: lines 1-2, lines 3-4, lines 5-6, lines 7-8, lines 9-10, lines 11-12, lines 13-14, "
             u"lines 15-16, ...",
             u"framing");

  std::u16string twenty = u"2024-03-01 10:00:00 ERROR long\n";
  for (int i = 0; i < 19; ++i) twenty += u"  line\n";
  auto p = preview(multiLineProfile(), sampleOf(twenty));
  std::size_t sourceLines = 0;
  for (const auto& step : p->steps) sourceLines += step.status == PreviewStepStatus::SourceLine;
  EXPECT_EQ(sourceLines, 9u);  // eight lines and the note
  EXPECT_EQ(p->steps.back().text, u"       ... 12 more lines");

  // Thirteen records: twelve are listed, then the closing note.
  std::u16string thirteen;
  for (int i = 0; i < 13; ++i) thirteen += u"2024-03-01 10:00:00 INFO r\n  more\n";
  auto many = preview(multiLineProfile(), sampleOf(thirteen));
  EXPECT_NE(stepTitled(*many, u"Record 12"), nullptr);
  EXPECT_EQ(stepTitled(*many, u"Record 13"), nullptr);
  EXPECT_EQ(many->steps.back().text, u"       ... (the rest of the sample is not listed)");
}

TEST(FormatPreviewTest, DelimitedFramingCountsColumns) {
  struct Case {
    std::u16string sample;
    PreviewStepStatus status;
    std::u16string_view text;
  };
  const std::u16string seven = u"a,b,c,d,e,f,g\n";
  const Case cases[] = {
      {seven + seven + seven + seven + u"a,b\n", PreviewStepStatus::Ok,
       u"one record per line, split by Comma (,): 4 of 5 lines have 7 columns"},
      {seven + seven + seven + u"a,b\nx,y\n", PreviewStepStatus::Warning,
       u"one record per line, split by Comma (,): 3 of 5 lines have 7 columns"},
  };
  for (const Case& c : cases) {
    auto p = preview(delimitedProfile(HeaderMode::None), sampleOf(c.sample));
    expectStep(*p, u"Framing", c.status, c.text, u"framing.delimiter");
  }
}

TEST(FormatPreviewTest, AHeaderLineNamesTheColumnsOfTheSecondLine) {
  auto p = preview(delimitedProfile(HeaderMode::FirstLine),
                   sampleOf(u"time,message,extra\n2024-03-01 10:00:00,\"disk, full\",x\n"));
  expectStep(
      *p, u"Framing", PreviewStepStatus::Ok,
      u"one record per line, split by Comma (,): 2 of 2 lines have 3 columns; the first line names them",
      u"framing.delimiter");
  expectStep(*p, u"Common extraction", PreviewStepStatus::Ok, u"2 of 2 fields from 3 columns", u"fields");
  EXPECT_EQ(p->recordText, u"2024-03-01 10:00:00,\"disk, full\",x");
  ASSERT_NE(p->record.fieldByName(u"text"), nullptr);
  EXPECT_EQ(p->record.fieldByName(u"text")->value, u"disk, full");
}

TEST(FormatPreviewTest, RecordTypesShowTheChoiceAndWhatAlsoMatched) {
  FormatDefinition d = lineProfile();
  RecordTypeDefinition disk;
  disk.id = u"disk";
  disk.priority = 5;
  disk.match = PatternSource{u"msg", u"disk", {}, {}};
  disk.extract = PatternSource{u"msg", u"disk (?<state>\\w+) (?<volume>/\\S+)", {}, {}};
  disk.fields = {previewField(u"state", u"state"), previewField(u"volume", u"volume")};
  RecordTypeDefinition any;
  any.id = u"any";
  any.priority = 1;
  any.match = PatternSource{u"msg", u".", {}, {}};
  RecordTypeDefinition other;
  other.id = u"other";
  other.fallback = true;
  d.recordTypes = {disk, any, other};
  d.renumberPaths();

  auto both = preview(d, sampleOf(u"2024-03-01 10:00:00 ERROR disk full on /var"));
  expectStep(*both, u"Record type", PreviewStepStatus::Warning,
             u"disk (priority 5) - also matched: any (priority 1)", u"recordTypes[0]");
  expectStep(*both, u"Specific extraction", PreviewStepStatus::Warning, u"0 of 2 fields",
             u"recordTypes[0].extract.pattern");

  auto fine = preview(d, sampleOf(u"2024-03-01 10:00:00 ERROR disk full /var"));
  expectStep(*fine, u"Specific extraction", PreviewStepStatus::Ok, u"2 of 2 fields",
             u"recordTypes[0].extract.pattern");

  auto fallback = preview(d, sampleOf(u"2024-03-01 10:00:00 ERROR "));
  expectStep(*fallback, u"Record type", PreviewStepStatus::Info, u"no rule matched - fallback other",
             u"recordTypes[2]");
  expectStep(*fallback, u"Specific extraction", PreviewStepStatus::Skipped, u"the type has no own fields",
             u"recordTypes[2]");

  d.recordTypes.pop_back();
  d.renumberPaths();
  auto none = preview(d, sampleOf(u"2024-03-01 10:00:00 ERROR "));
  expectStep(*none, u"Record type", PreviewStepStatus::Warning,
             u"no rule matched and there is no fallback type", u"recordTypes");
}

TEST(FormatPreviewTest, ConditionsConversionsAndMissingRolesAreReported) {
  FormatDefinition d = lineProfile();
  d.fields[2].role = SemanticRole::None;  // no message role
  d.fields[1].role = SemanticRole::None;
  d.fields.push_back(previewField(u"count", u"msg"));
  d.fields.back().type = FieldType::Integer;
  d.fields.push_back(previewField(u"hidden", u"msg"));
  d.fields.back().when = u"level = NEVER";
  d.renumberPaths();
  auto p = preview(d, sampleOf(u"2024-03-01 10:00:00 INFO not a number"));
  expectStep(*p, u"Conditions", PreviewStepStatus::Info, u"1 field omitted: condition false", u"");
  expectStep(*p, u"Conversions", PreviewStepStatus::Warning, u"1 value kept raw: conversion failed", u"");
  expectStep(*p, u"Semantics", PreviewStepStatus::Warning, u"Timestamp - no field has the Message role",
             u"fields");
  expectStep(*p, u"Summary", PreviewStepStatus::Warning,
             u"none: no field has the Severity or Message role and no mapping is set",
             u"presentation.summary");
}

TEST(FormatPreviewTest, AProfileTextPreviewsWithItsReadingProblems) {
  const std::string profile = R"J({"schemaVersion": 1, "id": "test.lines", "name": "Test lines",
    "framing": {"kind": "line"}, "flavour": 1,
    "envelope": "^(?<time>\\d{4}-\\d\\d-\\d\\d \\S+) (?<level>[A-Z]+) (?<msg>.*)$",
    "fields": [{"id": "msg", "group": "msg", "role": "message"}]})J";
  auto p = buildFormatPreviewFromText(profile, sampleOf(u"2024-03-01 10:00:00 INFO started"), 3);
  EXPECT_EQ(p->generation, 3u);
  expectStep(*p, u"Definition", PreviewStepStatus::Warning, u"valid, 1 warning", u"");
  expectStep(*p, u"Common extraction", PreviewStepStatus::Ok, u"1 of 1 field", u"envelope.pattern");
  ASSERT_TRUE(p->context);
  EXPECT_EQ(p->context->kind, kFormatCustom);

  auto broken = buildFormatPreviewFromText("{\"id\": ", sampleOf(u"x"), 4);
  EXPECT_EQ(broken->compiled, nullptr);
  ASSERT_FALSE(broken->steps.empty());
  EXPECT_EQ(broken->steps.front().title, u"Definition");
  EXPECT_EQ(broken->steps.front().status, PreviewStepStatus::Error);
  EXPECT_EQ(broken->steps.size(), 8u) << describe(*broken);
  EXPECT_TRUE(broken->recordRanges.empty());
}

TEST(FormatPreviewTest, TestAllReadsItsVerdictsFromThePreview) {
  FormatDefinition d = lineProfile();
  RecordTypeDefinition disk;
  disk.id = u"disk";
  disk.match = PatternSource{u"msg", u"disk", {}, {}};
  RecordTypeDefinition other;
  other.id = u"other";
  other.fallback = true;
  d.recordTypes = {disk, other};
  d.fileMatch.extensions = {u"log"};
  d.renumberPaths();
  const std::vector<FormatSample> samples = {
      {u"disk", u"2024-03-01 10:00:00 ERROR disk full\n", u"app.log", u"disk", 1},
      {u"fallback", u"2024-03-01 10:00:00 INFO started\n", u"app.txt", {}, 0},
      {u"foreign", u"not a line of this format", u"app.log", {}, 0}};
  const SampleTestRun run = testFormatSamples(d, samples, previewSample);
  ASSERT_EQ(run.results.size(), 3u);
  EXPECT_TRUE(run.results[0].passed()) << toUtf8(run.results[0].reason);
  EXPECT_TRUE(run.results[0].detected);
  EXPECT_EQ(run.results[0].recordType, u"disk");
  EXPECT_EQ(run.results[0].recordCount, 1u);
  EXPECT_FALSE(run.results[1].detected) << "app.txt does not match the extensions";
  EXPECT_TRUE(run.results[1].fallback);
  EXPECT_FALSE(run.results[1].classifiedCorrectly) << "fallback with two record types";
  EXPECT_EQ(run.results[2].outcome, MatchOutcome::EnvelopeMissed);
  EXPECT_EQ(run.parseErrors, 1u);
}

TEST(FormatPreviewTest, SmallTexts) {
  EXPECT_EQ(lineRangeText(4, 4), u"line 5");
  EXPECT_EQ(lineRangeText(0, 3), u"lines 1-4");
  struct Case {
    char16_t delimiter;
    std::u16string_view caption;
  };
  const Case cases[] = {{u'\t', u"Tab"},          {u' ', u"Space"},    {u',', u"Comma (,)"},
                        {u';', u"Semicolon (;)"}, {u'|', u"Pipe (|)"}, {u'#', u"'#'"}};
  for (const Case& c : cases) EXPECT_EQ(delimiterCaption(c.delimiter), c.caption);

  ParsedRecord record;
  record.addOwnedField(u"h", u"x", SemanticRole::Host);
  record.addOwnedField(u"m", u"x", SemanticRole::Message);
  record.addOwnedField(u"p", u"x", SemanticRole::Process);  // not listed
  record.addOwnedField(u"t", u"x", SemanticRole::Timestamp);
  EXPECT_EQ(recordRoleList(record), u"Timestamp, Message, Host");

  struct Split {
    std::u16string_view text;
    std::vector<std::u16string_view> pieces;
  };
  const Split splits[] = {
      {u"", {u""}}, {u"a", {u"a"}}, {u"a\r\nb", {u"a\r", u"b"}}, {u"a\n\nb\n", {u"a", u"", u"b", u""}}};
  for (const Split& c : splits) EXPECT_EQ(splitAtLineFeeds(c.text), c.pieces) << toUtf8(c.text);
}

}  // namespace
}  // namespace qv
