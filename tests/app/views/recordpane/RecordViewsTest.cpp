/*
 * Checks how a record is shown: which views a format offers and opens, what a list cell says,
 * which fields pass the filter, and which field lies under the caret. The layout tests need only a
 * format kind, and the cell tests fill a bare RecordField. The filter and position tests parse a
 * real line through makePaneRecord, because they depend on field indexes and offsets. Rows are
 * indexes into parsed.fields throughout.
 */
#include "app/views/recordpane/RecordViews.h"

#include <gtest/gtest.h>

#include "RecordPaneFixture.h"

namespace qv::app {
namespace {

using test::makePaneRecord;

TEST(RecordViewsTest, FormatsOfferAndOpenTheirViews) {
  struct Case {
    FormatKind kind;
    RecordViewKind opens;
    bool summary;
    bool tree;
  };
  // Offering a view does not mean opening it: Logfmt has a summary but opens its fields, and
  // PgJson has a tree but opens its summary.
  const Case cases[] = {
      {kFormatText, RecordViewKind::Text, false, false},
      {kFormatCsv, RecordViewKind::Fields, false, false},
      {kFormatIis, RecordViewKind::Summary, true, false},
      {kFormatJsonl, RecordViewKind::Tree, true, true},
      {kFormatPgJson, RecordViewKind::Summary, true, true},
      {kFormatLogfmt, RecordViewKind::Fields, true, false},
      {kFormatFix, RecordViewKind::Summary, true, false},
      {kFormatIni, RecordViewKind::Fields, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const RecordViewLayout layout = recordLayoutWithSummary(c.kind);
    EXPECT_EQ(resolveRecordView(RecordViewKind::Auto, layout), c.opens);
    EXPECT_EQ(layout.offers(RecordViewKind::Summary), c.summary);
    EXPECT_EQ(layout.offers(RecordViewKind::Tree), c.tree);
    EXPECT_TRUE(layout.offers(RecordViewKind::Text));
  }
}

TEST(RecordViewsTest, NamesKeysAndResolution) {
  const RecordViewLayout csv = recordLayoutWithSummary(kFormatCsv);
  const RecordViewLayout hl7 = recordLayoutWithSummary(kFormatHl7);
  const RecordViewLayout event = eventRecordLayout();
  EXPECT_EQ(recordViewName(RecordViewKind::Text, csv), u"Text");
  // The same kind carries a different name by layout: Text for a CSV row, Record Text for HL7 with
  // its multi-line records, and XML for an event.
  EXPECT_EQ(recordViewName(RecordViewKind::Text, hl7), u"Record Text");
  EXPECT_TRUE(hl7.multiLine);
  EXPECT_EQ(recordViewName(RecordViewKind::Source, hl7), u"Record Source");
  EXPECT_EQ(recordViewName(RecordViewKind::Text, event), u"XML");
  EXPECT_EQ(resolveRecordView(RecordViewKind::Auto, event), RecordViewKind::Summary);
  EXPECT_EQ(event.columnCount, 3);
  EXPECT_EQ(event.columns[2].title, u"Meaning");

  // Keys must survive the round trip for the values 0 to 7. A kind numbered beyond that needs a
  // higher bound here to be covered.
  for (std::uint8_t k = 0; k < 8; ++k) {
    const auto kind = static_cast<RecordViewKind>(k);
    EXPECT_EQ(parseRecordViewKey(recordViewKey(kind)), kind);
  }
  EXPECT_FALSE(parseRecordViewKey(u"Tree"));  // keys compare exactly
  EXPECT_FALSE(parseRecordViewKey(u""));
  // A view the layout does not offer, and the never-effective ones, give text.
  EXPECT_EQ(resolveRecordView(RecordViewKind::Tree, csv), RecordViewKind::Text);
  EXPECT_EQ(resolveRecordView(RecordViewKind::Source, csv), RecordViewKind::Text);
  EXPECT_EQ(resolveRecordView(RecordViewKind::Line, csv), RecordViewKind::Text);
  EXPECT_EQ(resolveRecordView(RecordViewKind::Fields, csv), RecordViewKind::Fields);
}

TEST(RecordViewsTest, TreeFormShowsTheLastStepIndented) {
  struct Case {
    std::u16string_view name;
    std::uint16_t depth;
    std::u16string_view tree;
  };
  // The tree form keeps what follows the last dot, or the last bracketed index, after three spaces
  // per level. The indent comes from the depth field and not from the name: a.items[12] and
  // items[3] both have depth 1 and get three spaces.
  const Case cases[] = {
      {u"a.b.user", 2, u"      user"},  {u"items[3]", 1, u"   [3]"}, {u"a.items[12]", 1, u"   [12]"},
      {u"a[1].name", 2, u"      name"}, {u"plain", 0, u"plain"},
  };
  for (const Case& c : cases) {
    RecordField field;
    field.name = c.name;
    field.depth = c.depth;
    EXPECT_EQ(fieldListCellText(field, RecordColumnRole::Name, true), c.tree);
    EXPECT_EQ(fieldListCellText(field, RecordColumnRole::Name, false), c.name);
  }
}

TEST(RecordViewsTest, LongCellsAreCutAndLineEndsShownAsSpaces) {
  const std::u16string longValue(5000, u'x');
  RecordField field;
  field.value = longValue;
  field.type = ValueType::Integer;
  field.alias = u"55";
  field.note = u"Symbol";
  const std::u16string cell = fieldListCellText(field, RecordColumnRole::Value, false);
  // A list cell stops after 1,024 units and states the full length, while fieldCellText below
  // returns all 5,000.
  EXPECT_EQ(cell, std::u16string(1024, u'x') + u"\u2026 (5,000 characters)");
  EXPECT_EQ(fieldCellText(field, RecordColumnRole::Value, false).size(), 5000U);

  field.value = u"a\tb\r\nc";
  // Each of tab, CR and LF turns into one space, so the length of the text is unchanged and CR LF
  // shows as two.
  EXPECT_EQ(fieldListCellText(field, RecordColumnRole::Value, false), u"a b  c");
  EXPECT_EQ(fieldCellText(field, RecordColumnRole::Type, false), u"integer");
  EXPECT_EQ(fieldCellText(field, RecordColumnRole::Tag, false), u"55");
  EXPECT_EQ(fieldCellText(field, RecordColumnRole::Meaning, false), u"Symbol");
}

TEST(RecordViewsTest, FilterKeepsFieldsContainingTheTextInAnyCase) {
  const auto record = makePaneRecord(kFormatLogfmt, u"level=INFO user=Alice msg=\"Login OK\"");
  ASSERT_TRUE(record->isParsed);
  // An empty filter keeps all fields of a parsed record, but the plain text record below has none
  // to keep.
  EXPECT_EQ(filterFieldRows(*record, u"").size(), record->parsed.fields.size());
  EXPECT_EQ(filterFieldRows(*record, u"alice"), std::vector<std::uint64_t>({1}));
  EXPECT_EQ(filterFieldRows(*record, u"login ok"), std::vector<std::uint64_t>({2}));
  EXPECT_TRUE(filterFieldRows(*record, u"nothing").empty());

  const auto plain = makePaneRecord(kFormatText, u"just text");
  EXPECT_TRUE(filterFieldRows(*plain, u"").empty());
}

TEST(RecordViewsTest, FieldRangesMapToBytesAndTheShortestHoldsTheCaret) {
  const auto record = makePaneRecord(kFormatLogfmt, u"a=1 bb=22", 100);
  ASSERT_EQ(record->parsed.fields.size(), 2U);
  // Field offsets count from the start of the record's text. bb=22 covers units 4 to 9, and with
  // the record at byte 100 that is 104 to 109, the end not included.
  EXPECT_EQ(fieldByteRange(*record, record->parsed.fields[1]), (ByteRange{104, 109}));
  EXPECT_EQ(fieldAtPosition(*record, 100), 0U);
  EXPECT_EQ(fieldAtPosition(*record, 107), 1U);
  // Byte 50 lies before the record, so there is no field and the result is empty.
  EXPECT_FALSE(fieldAtPosition(*record, 50));

  // Two fields holding the caret: the shorter wins, whatever the order.
  auto nested = makePaneRecord(kFormatLogfmt, u"a=1 bb=22", 100);
  auto& fields = const_cast<std::vector<RecordField>&>(nested->parsed.fields);
  // Stretches the first field over the whole text, bytes 100 to 109. Position 105 then lies in
  // both fields, and the second wins with 5 units against 9.
  fields[0].keyBegin = 0;
  fields[0].valueEnd = 9;
  EXPECT_EQ(fieldAtPosition(*nested, 105), 1U);

  // A record cut by the reading budget marks nothing.
  nested->record.truncated = true;
  EXPECT_FALSE(fieldByteRange(*nested, nested->parsed.fields[1]));
}

TEST(RecordViewsTest, PrettyPrintsWholeOrEmbeddedJson) {
  std::u16string out;
  ASSERT_TRUE(prettyJsonOf(u"{\"a\":1,\"b\":[true]}", out));
  EXPECT_NE(out.find(u"\n  \"a\": 1"), std::u16string::npos);
  // Text ahead of the JSON is skipped, and the number 2024 at the front is not taken for the
  // value.
  ASSERT_TRUE(prettyJsonOf(u"2024-01-01 INFO payload {\"id\":7}", out));
  EXPECT_NE(out.find(u"\"id\": 7"), std::u16string::npos);
  EXPECT_FALSE(prettyJsonOf(u"no json here", out));
  // An opening brace is not enough: what follows has to parse, or the call returns false.
  EXPECT_FALSE(prettyJsonOf(u"{broken", out));
}

}  // namespace
}  // namespace qv::app
