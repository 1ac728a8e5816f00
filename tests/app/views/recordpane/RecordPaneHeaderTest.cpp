/*
 * Checks the three texts around a record: the status line, the header title and the header note.
 * The status line is built from a StatusLineInput that points at a WholeLine or a CurrentRecord,
 * so those objects have to outlive the table of cases. The title and note tests pass records made
 * by makePaneRecord, some of them altered afterwards to reach states the sample text does not
 * produce.
 */
#include "app/views/recordpane/RecordPaneHeader.h"

#include <gtest/gtest.h>

#include "RecordPaneFixture.h"

namespace qv::app {
namespace {

TEST(RecordPaneHeaderTest, StatusLineNamesTheLineOrTheRecord) {
  WholeLine whole;
  whole.startKnown = whole.endKnown = true;
  whole.start = 100;
  whole.end = 1'100;
  whole.textIsWholeLine = true;
  whole.codePoints = 1'000;
  WholeLine window = whole;
  window.textIsWholeLine = false;
  // The line now runs from 100 to 5,000,000, which is 4,999,900 bytes or 4.77 MB, while the text
  // held covers 1,048,576 bytes of it, shown as 1.00 MB.
  window.end = 5'000'000;
  window.textStart = 200;
  window.textEnd = 200 + 1'048'576;
  WholeLine unbounded = window;
  // The end keeps its old number, but with endKnown false the status line must not work out a
  // length from it.
  unbounded.endKnown = false;

  auto multi = test::makePaneRecord(kFormatText, u"one\ntwo\nthree");
  multi->lineNumber = 5'308;
  multi->record.framingStatus = RecordSpanStatus::open;
  auto single = test::makePaneRecord(kFormatLogfmt, u"a=1 b=2");

  struct Case {
    const char* what;
    StatusLineInput input;
    std::u16string expected;
  };
  // Parts without a value are dropped together with their separator: no column, note or format
  // name leaves no gap.
  const Case cases[] = {
      {"whole line",
       {true, &whole, u"12", 3, nullptr, false, {}, u"Logfmt"},
       u"Line 12  \u00B7  Col 3  \u00B7  1,000 characters  \u00B7  1000 B  \u00B7  Logfmt"},
      {"window of a long line",
       {true, &window, u"1", std::nullopt, nullptr, false, {}, {}},
       u"Line 1  \u00B7  4.77 MB line  \u00B7  showing 1.00 MB around the caret"},
      {"line beyond the walk",
       {true, &unbounded, u"1", std::nullopt, nullptr, false, {}, {}},
       u"Line 1  \u00B7  longer than 16 MB  \u00B7  showing 1.00 MB around the caret"},
      {"multi-line record at the end",
       {false, nullptr, u"5,309", std::nullopt, multi.get(), false, {}, {}},
       u"Record: lines 5,308\u20135,310 (caret on 5,309)  \u00B7  at the end: may still grow  \u00B7  13 B"},
      {"one-line record with fields",
       {false, nullptr, u"4", 2, single.get(), true, u"a note", u"F"},
       u"Line 4  \u00B7  Col 2  \u00B7  7 B  \u00B7  2 fields  \u00B7  a note  \u00B7  F"},
      {"nothing read",
       {false, nullptr, u"?", std::nullopt, nullptr, false, u"Cannot read the line.", {}},
       u"Cannot read the line."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(recordStatusLine(c.input), c.expected);
  }
}

TEST(RecordPaneHeaderTest, TitleAndNote) {
  const RecordViewLayout fix = recordLayoutWithSummary(kFormatFix);
  // The literals are split after the separator because a hex escape takes in every hex digit that
  // follows: joined to 35, it would be read as the single unit 0135.
  auto order = test::makePaneRecord(kFormatFix,
                                    u"8=FIX.4.2\x01"
                                    u"35=D\x01"
                                    u"55=IBM\x01");
  ASSERT_TRUE(order->isParsed);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the title open.
  EXPECT_EQ(recordHeaderTitle(fix, kFormatFix, order.get()).rfind(u"FIX \u2014 ", 0), 0U);
  auto noType = test::makePaneRecord(kFormatFix,
                                     u"8=FIX.4.2\x01"
                                     u"55=IBM\x01");
  EXPECT_EQ(recordHeaderTitle(fix, kFormatFix, noType.get()), u"FIX message");

  auto partial = test::makePaneRecord(kFormatLogfmt, u"a=1");
  partial->parsed.parsed = false;
  // The second argument switches the note on: with false the same record gives an empty note.
  EXPECT_EQ(recordHeaderNote(partial.get(), true), u"Parsed partially: malformed record");
  EXPECT_EQ(recordHeaderNote(partial.get(), false), u"");
  partial->parsed.parsed = true;
  partial->parsed.message = u"duplicate key";
  EXPECT_EQ(recordHeaderNote(partial.get(), true), u"Check: duplicate key");
}

}  // namespace
}  // namespace qv::app
