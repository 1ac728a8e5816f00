/*
 * Exercises the path from a caret position to the record that contains it, then on to its parsed
 * fields, its summary and a copy that can outlive the view. Reader bundles an in-memory text, a
 * format and the presenters, and passes them to readCurrentRecord as one source. The CurrentRecord
 * that comes back is checked directly or handed to snapshotRecord, which compares it with the
 * document's present state. The remaining tests call the smaller pieces alone: presenter choice by
 * format kind, format references, and the size limits of the summary digest.
 */
#include "documents/current/CurrentRecord.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "documents/current/FormatReferenceOf.h"
#include "documents/current/RecordSnapshot.h"
#include "support/records/RecordTestSupport.h"
#include "support/search/ScannerFixture.h"

namespace qv {
namespace {

using test::ScannerFixture;

// Fails each read with an IoError, so a scanner on top of it can't deliver any text.
class FailingSource : public ByteSource {
 public:
  Result<std::uint64_t> readAt(std::uint64_t, std::span<std::uint8_t>) override {
    return makeError(ErrorKind::IoError, "FileSource::readAt", 5);
  }
};

// Owns what a read needs, so one Reader can serve several reads of the same text in a test.
struct Reader {
  explicit Reader(std::string bytes, FormatKind kind)
      : fixture(std::move(bytes), 1 << 20, 65536),
        format(std::make_shared<const FormatContext>(test::contextFor(kind))) {}

  CurrentRecordSource source() {
    return {fixture.scanner, format, fixture.scratch,
            [](std::uint64_t position) { return position / 10 + 1; }, presenters};
  }
  std::shared_ptr<const CurrentRecord> read(std::uint64_t caret) {
    // 1, 2 and 9 come back as documentId, viewId and serial. The format pointer ties the record to
    // the context it was parsed with, which the snapshot test relies on.
    return readCurrentRecord(source(), {1, 2, 7, format.get(), 9, caret});
  }

  ScannerFixture fixture;
  std::shared_ptr<const FormatContext> format;
  RecordPresenters presenters;
};

TEST(CurrentRecord, PlainTextHasTextRangeAndLineButNoFields) {
  Reader reader("first\nsecond\n", kFormatText);
  const auto current = reader.read(8);
  ASSERT_TRUE(current->ok);
  EXPECT_EQ(current->record.text, u"second");
  // "first" and its line feed fill offsets 0 to 5, so the record runs from 6 to 12. The end
  // excludes the record's own line feed at 12, while dataEnd is the full 13 bytes.
  EXPECT_EQ(current->record.start, 6u);
  EXPECT_EQ(current->record.end, 12u);
  EXPECT_TRUE(current->lineNumberKnown);
  // The text is on the second line, yet 1 is expected: the lookup gives 6 / 10 + 1 = 1.
  EXPECT_EQ(current->lineNumber, 1u);
  EXPECT_FALSE(current->isParsed);
  EXPECT_FALSE(current->summary);
  EXPECT_EQ(current->time.kind, TimeKind::none);
  EXPECT_EQ(current->documentId, 1u);
  EXPECT_EQ(current->viewId, 2u);
  EXPECT_EQ(current->serial, 9u);
  EXPECT_EQ(current->dataEnd, 13u);
}

TEST(CurrentRecord, JsonRecordIsParsedSummarizedAndTimed) {
  Reader reader(R"({"time":"2024-03-01T10:00:00Z","level":"error","msg":"disk full"})"
                "\n",
                kFormatJsonl);
  const auto current = reader.read(3);
  ASSERT_TRUE(current->ok);
  ASSERT_TRUE(current->isParsed);
  // Stops the test here if the field is missing, because the next line dereferences the pointer.
  ASSERT_NE(current->parsed.fieldByName(u"msg"), nullptr);
  EXPECT_EQ(current->parsed.fieldByName(u"msg")->value, u"disk full");
  ASSERT_TRUE(current->summary);
  EXPECT_TRUE(current->summary->ok);
  EXPECT_EQ(current->time.kind, TimeKind::instant);
}

TEST(CurrentRecord, RecordLongerThanTheBudgetIsCutAndNotParsed) {
  // The value alone is 3,145,728 characters, three times the 1,048,576 that are kept. The closing
  // quote and brace lie beyond the cut, so the kept text is not complete JSON, and the record must
  // come back without fields or summary instead of half parsed.
  const std::string big = R"({"msg":")" + std::string(3 << 20, 'x') + "\"}\n";
  Reader reader(big, kFormatJsonl);
  const auto current = reader.read(100);
  ASSERT_TRUE(current->ok);
  EXPECT_TRUE(current->record.truncated);
  EXPECT_EQ(current->record.text.size(), 1'048'576u);
  EXPECT_FALSE(current->isParsed);
  EXPECT_TRUE(current->parsed.fields.empty());
  EXPECT_FALSE(current->summary);
}

TEST(CurrentRecord, UnreadableSourceGivesTheErrorText) {
  // Declared before the cache, which holds its address, so that it is destroyed after it.
  FailingSource failing;
  BlockCache cache(&failing, 64, 2);
  LineScanner scanner(cache, 1024);
  // Caret 42 lies below this 100, so the read is really tried and fails in the source.
  scanner.reset(test::kUtf8Text, 100);
  std::vector<std::uint8_t> scratch;
  RecordPresenters presenters;
  const auto format = std::make_shared<const FormatContext>(test::contextFor(kFormatText));
  // The empty braces stand where Reader passes its line lookup: a failed read has to work without
  // one.
  const auto current = readCurrentRecord({scanner, format, scratch, {}, presenters}, {.caret = 42});
  EXPECT_FALSE(current->ok);
  EXPECT_TRUE(current->error.starts_with(u"Cannot read the record: ")) << toUtf8(current->error);
  // Longer than the prefix means that a reason follows it.
  EXPECT_GT(current->error.size(), std::u16string_view(u"Cannot read the record: ").size());
  // A failed read still says where it was asked for, as an empty range at the caret.
  EXPECT_EQ(current->record.start, 42u);
  EXPECT_EQ(current->record.end, 42u);
}

TEST(CurrentRecord, PresentersAreChosenByKind) {
  std::u16string ran;
  // Makes a stub presenter that notes its name and reports success. The name is captured by value
  // because the parameter is gone when the stub runs; ran is captured by reference so the test
  // sees the change.
  auto mark = [&ran](std::u16string name) {
    return [&ran, name](const FormatContext&, const ParsedRecord&, RecordSummary&) {
      ran = name;
      return true;
    };
  };
  // Filled by position, so the names must follow the member order of RecordPresenters. No case
  // below expects "typed".
  RecordPresenters presenters{mark(u"typed"),  mark(u"w3c"),     mark(u"pgcsv"), mark(u"pgjson"),
                              mark(u"syslog"), mark(u"http"),    mark(u"slow"),  mark(u"qlik"),
                              mark(u"fix"),    mark(u"standard")};
  struct Case {
    FormatKind kind;
    std::u16string presenter;  // empty: none
  };
  const Case cases[] = {
      {kFormatIis, u"w3c"},
      {kFormatPgCsv, u"pgcsv"},
      {kFormatPgJson, u"pgjson"},
      {kFormatSyslog5424, u"syslog"},
      {kFormatNginx, u"http"},
      {kFormatMySqlSlow, u"slow"},
      {kFormatQlikScriptTrace, u"qlik"},
      {kFormatFix, u"fix"},
      {kFormatJsonl, u"standard"},
      {kFormatLogfmt, u"standard"},
      {kFormatAppLog, u"standard"},
      {kFormatIni, u""},
      {kFormatHttp, u""},
      {kFormatCsv, u""},
      {kFormatText, u""},
      {kFormatHl7, u""},
      {kFormatCustom, u""},
  };
  ParsedRecord record;
  for (const Case& c : cases) {
    // Without this, a name left by the previous case could hide that no presenter ran.
    ran.clear();
    RecordSummary summary;
    FormatContext format;
    format.kind = c.kind;
    EXPECT_EQ(summarizeRecord(format, record, summary, presenters), !c.presenter.empty()) << c.kind;
    EXPECT_EQ(ran, c.presenter) << c.kind;
    // The stubs leave the summary alone, so ok has to be set by summarizeRecord from the
    // presenter's answer.
    EXPECT_EQ(summary.ok, !c.presenter.empty()) << c.kind;
  }
}

TEST(CurrentRecord, StandardPresenterKinds) {
  // Having a standard presenter does not mean it is the one chosen: kFormatFix, kFormatIis,
  // kFormatPgCsv and kFormatPgJson are listed here, yet summarizeRecord prefers their own
  // presenters.
  const FormatKind with[] = {kFormatPgJson, kFormatJsonl, kFormatLogfmt, kFormatPattern, kFormatSyslog3164,
                             kFormatFix,    kFormatIis,   kFormatPgCsv,  kFormatAppLog,  kFormatCri};
  // The bare 200 checks that a number without a named constant in these lists answers false as
  // well.
  const FormatKind without[] = {kFormatText, kFormatJson,       kFormatXml, kFormatCsv,
                                kFormatIni,  kFormatProperties, kFormatEnv, kFormatHttp,
                                kFormatHl7,  kFormatX12,        200};
  for (FormatKind kind : with) EXPECT_TRUE(hasStandardPresenter(kind)) << kind;
  for (FormatKind kind : without) EXPECT_FALSE(hasStandardPresenter(kind)) << kind;
}

TEST(CurrentRecord, FormatReferenceAndItsText) {
  const FormatReference csv = formatReferenceOf(test::contextFor(kFormatCsv));
  EXPECT_EQ(csv.kind, kFormatCsv);
  EXPECT_EQ(formatReferenceText(csv), u"csv");
  FormatContext custom;
  custom.kind = kFormatCustom;
  // A custom format without an id still gets the prefix and its colon, followed by nothing.
  EXPECT_EQ(formatReferenceText(formatReferenceOf(custom)), u"custom:");
  EXPECT_EQ(formatReferenceText({kFormatCustom, u"web.access"}), u"custom:web.access");
}

TEST(RecordSnapshot, CopiesTheRecordAndTellsWhenItIsStale) {
  Reader reader(R"({"level":"warn","msg":"slow"})"
                "\n",
                kFormatJsonl);
  SnapshotDocument document{u"/logs/a.log", u"a.log", u"builtin:jsonl", 7, 3, reader.format.get()};
  const SnapshotRequest request{5, {1}, {2}};
  const auto current = reader.read(5);
  const RecordSnapshot fresh = snapshotRecord(document, request, *current);
  EXPECT_TRUE(fresh.ok);
  EXPECT_FALSE(fresh.stale);
  EXPECT_EQ(fresh.rangeStart, 0u);
  EXPECT_EQ(fresh.text, current->record.text);
  EXPECT_FALSE(fresh.textCut);
  EXPECT_TRUE(fresh.summary.has_value());
  ASSERT_FALSE(fresh.fields.empty());
  EXPECT_EQ(fresh.fields[0].name, u"level");
  EXPECT_EQ(fresh.fields[0].role, u"severity");
  // The request travels with the copy, so a receiver can tell which request it answers.
  EXPECT_EQ(fresh.request.first[0], 1);

  // The user chose another format for the document.
  const FormatContext other = test::contextFor(kFormatText);
  // Only the document changes; the record read before stays the same. Its format context is no
  // longer the document's current one, which is enough to make the copy stale.
  document.currentFormat = &other;
  EXPECT_TRUE(snapshotRecord(document, request, *current).stale);

  // This call reads the record itself instead of taking an earlier one, so the copy is fresh
  // although the document still points to the other format.
  const RecordSnapshot read = snapshotRecordAt(reader.source(), document, 1, request);
  EXPECT_TRUE(read.ok);
  EXPECT_FALSE(read.stale);
}

TEST(RecordSnapshot, DigestIsBounded) {
  RecordSummary summary;
  summary.title = u"ERROR";
  auto item = [](std::u16string label, std::u16string value, std::u16string meaning) {
    SummaryItem made;
    made.label = std::move(label);
    made.value = std::move(value);
    made.meaning = std::move(meaning);
    return made;
  };
  summary.statusItem = item(u"Severity", u"3", u"error");
  const std::u16string longMessage(10'000, u'm');
  summary.messageItem = item(u"Message", u"short", u"");
  // The digest must prefer fullText to the value "short": the expected 4096 characters can only
  // come from the 10,000 here, cut to the limit.
  summary.messageItem->fullText = longMessage;
  summary.sections.push_back({u"Rows", {}});
  // 300 items exceed the limit of 256 entries. Only the first has a meaning, to show both forms:
  // "v (m)" with one and plain "v" without.
  for (int i = 0; i < 300; ++i) summary.sections[0].items.push_back(item(u"L", u"v", i == 0 ? u"m" : u""));
  const SummaryDigest digest = summaryDigest(summary);
  EXPECT_EQ(digest.title, u"ERROR");
  // The status joins value and meaning with a space, unlike the entries, which put the meaning in
  // parentheses.
  EXPECT_EQ(digest.status, u"3 error");
  EXPECT_EQ(digest.message.size(), 4096u);
  EXPECT_EQ(digest.entries.size(), 256u);
  EXPECT_EQ(digest.entries[0].value, u"v (m)");
  EXPECT_EQ(digest.entries[1].value, u"v");
}

}  // namespace
}  // namespace qv
