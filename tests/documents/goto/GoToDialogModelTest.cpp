/*
 * Checks the Go To dialog without any window: the model picks a starting choice, supplies hint and
 * box text, and turns what was typed into a GoToResult or an error hint. The state it is built
 * from carries the caret, the sizes and the time texts. Those time texts come from
 * describeGoToTimes and defaultGoToTime, which are tested on a TimeSpan as it goes from unread to
 * complete. The last test covers the messages shown while a time lookup runs and when it ends.
 */
#include "documents/goto/GoToDialogModel.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimestampParse.h"
#include "documents/goto/GoToTimeTexts.h"

namespace qv {
namespace {

// A document with everything known. Tests copy it and change single fields; the limits in the
// expected errors, 1,500 lines and 1,999,999 as last offset, follow from these numbers.
GoToDialogState documentState() {
  GoToDialogState state;
  state.caretLine = 12;
  state.lineCount = 1'500;
  state.caretOffset = 4'096;
  state.dataSize = 2'000'000;
  state.timesAvailable = true;
  state.timeDescription = u"File time range: a \u2192 b";
  state.defaultTime = u"2026-10-06 04:49:10.000Z";
  return state;
}

TEST(GoToDialogModel, OpensOnTheChoiceThatFitsAndFillsHintAndBox) {
  GoToDialogModel lines(documentState());
  EXPECT_EQ(lines.title(), u"Go To");
  EXPECT_EQ(lines.choice(), GoToChoice::line);
  EXPECT_EQ(lines.hint(), u"1 - 1,500.");
  EXPECT_EQ(lines.boxText(), u"12");

  // Each choice refills the box with its own default. The offset is written without grouping,
  // while the hint groups its digits.
  lines.choose(GoToChoice::offset);
  EXPECT_EQ(lines.hint(), u"0 - 2,000,000 bytes. Sizes like 64KB, 1.5MB or 8GB work (binary multiples).");
  EXPECT_EQ(lines.boxText(), u"4096");
  lines.choose(GoToChoice::time);
  // The time hint is a fixed sentence, a line break and then the state's timeDescription.
  EXPECT_EQ(lines.hint(),
            u"The record nearest this date and time (2026-10-06 04:49:10, fractions optional).\nFile time "
            u"range: a \u2192 b");
  EXPECT_EQ(lines.boxText(), u"2026-10-06 04:49:10.000Z");
  EXPECT_TRUE(lines.goEnabled());

  auto state = documentState();
  // Zero means not known yet, as line numbers start at 1. The dialog then opens on the offset, and
  // choosing the line shows an empty box and an explanation.
  state.caretLine = 0;
  state.lineCount = 0;
  GoToDialogModel unknownLine(state);
  EXPECT_EQ(unknownLine.choice(), GoToChoice::offset);
  unknownLine.choose(GoToChoice::line);
  EXPECT_EQ(unknownLine.hint(), u"Line numbers become available as the background line index reaches them.");
  EXPECT_EQ(unknownLine.boxText(), u"");

  state = documentState();
  state.startWithTime = true;
  state.timesAvailable = false;
  state.timeDescription = u"This file is plain text: its records have no times.";
  GoToDialogModel plain(state);
  EXPECT_EQ(plain.title(), u"Go To Time");
  // startWithTime wins even when there are no times; the dialog explains why and disables Go
  // instead of switching to another choice.
  EXPECT_EQ(plain.choice(), GoToChoice::time);
  EXPECT_EQ(plain.hint(), u"This file is plain text: its records have no times.");
  EXPECT_FALSE(plain.goEnabled());
  // The typed time is well formed, so the refusal comes from the missing times alone.
  EXPECT_FALSE(plain.go(u"2026-10-06 04:49:10"));
}

TEST(GoToDialogModel, ReadsWhatWasTypedOrSaysWhatIsWrong) {
  struct Case {
    GoToChoice choice;
    std::u16string_view typed;
    std::optional<GoToResult> result;
    std::u16string_view error;
  };
  const Case cases[] = {
      {GoToChoice::offset, u"64KB", GoToResult{true, false, 65'536, {}}, u""},
      {GoToChoice::offset, u"1,048,576", GoToResult{true, false, 1'048'576, {}}, u""},
      {GoToChoice::offset, u"1\u00A0048\u202F576", GoToResult{true, false, 1'048'576, {}}, u""},
      {GoToChoice::offset, u"2000000", std::nullopt, u"\u26A0 Byte offset must be between 0 and 1,999,999."},
      {GoToChoice::offset, u"12 apples", std::nullopt, u"\u26A0 Enter a byte offset, e.g. 1048576 or 64KB."},
      {GoToChoice::line, u"0", std::nullopt, u"\u26A0 Enter a line number (1 or more)."},
      {GoToChoice::line, u"1,500", GoToResult{false, false, 1'500, {}}, u""},
      {GoToChoice::line, u"1501", std::nullopt, u"\u26A0 Line number must be between 1 and 1,500."},
      {GoToChoice::line, u"1.5", std::nullopt, u"\u26A0 Enter a line number (1 or more)."},
      {GoToChoice::time, u"  2026-10-06 04:49:10 ",
       GoToResult{false, true, 0, parseTimestamp(u"2026-10-06 04:49:10")}, u""},
      {GoToChoice::time, u"2026-10-06T04:49:10.125Z",
       GoToResult{false, true, 0, parseTimestamp(u"2026-10-06T04:49:10.125Z")}, u""},
      {GoToChoice::time, u"04:49:10", std::nullopt,
       u"\u26A0 Enter a date with the time (2026-10-06 04:49:10) - a time of day alone could be any day."},
      {GoToChoice::time, u"yesterday", std::nullopt,
       u"\u26A0 Enter a date and a time, e.g. 2026-10-06 04:49:10 or 2026-10-06 04:49:10.125."},
  };
  for (const auto& c : cases) {
    // A new model for each case, so an error hint from one can't show up in the next.
    GoToDialogModel model(documentState());
    model.choose(c.choice);
    const auto result = model.go(c.typed);
    EXPECT_EQ(result, c.result) << toUtf8(c.typed);
    if (!c.error.empty()) {
      EXPECT_EQ(model.hint(), c.error) << toUtf8(c.typed);
      EXPECT_EQ(model.hintRole(), GoToHintRole::error);
      // Editing the box withdraws the error, so the hint stops being marked as one before Go is
      // pressed again.
      model.boxEdited();
      EXPECT_EQ(model.hintRole(), GoToHintRole::hint);
    }
  }
}

TEST(GoToDialogModel, DescribesTheTimeRangeAndTheDefaultTime) {
  TimeSpan span;
  // The second argument marks plain text and decides before the state of the span is looked at.
  EXPECT_EQ(describeGoToTimes(span, true).text, u"This file is plain text: its records have no times.");
  EXPECT_FALSE(describeGoToTimes(span, true).timesAvailable);
  EXPECT_EQ(
      describeGoToTimes(span, false).text,
      u"The file's times are read first (in the background) - then the nearest record of the whole file.");
  span.state = TimeSpanState::reading;
  // 0.426 is 42.6 %, shown rounded as 43.
  span.progress = 0.426;
  EXPECT_EQ(describeGoToTimes(span, false).text,
            u"The file's times are being read (43 %): the answer comes when they are.");
  span.state = TimeSpanState::noTimes;
  EXPECT_FALSE(describeGoToTimes(span, false).timesAvailable);

  span.state = TimeSpanState::complete;
  span.summary.range.addTime(parseTimestamp(u"2026-10-06T04:49:10Z"));
  span.summary.range.addTime(parseTimestamp(u"2026-10-07T01:00:00Z"));
  const auto described = describeGoToTimes(span, false);
  EXPECT_TRUE(described.timesAvailable);
  EXPECT_EQ(described.text,
            u"File time range: 2026-10-06 04:49:10.000 UTC \u2192 2026-10-07 01:00:00.000 UTC");
  // Without a record time the start of the file's range is used, written with Z so that parsing it
  // gives the same instant back, as the next line checks.
  EXPECT_EQ(defaultGoToTime(std::nullopt, span), u"2026-10-06 04:49:10.000Z");
  EXPECT_EQ(parseTimestamp(defaultGoToTime(std::nullopt, span)), parseTimestamp(u"2026-10-06T04:49:10Z"));
  EXPECT_EQ(defaultGoToTime(parseTimestamp(u"2026-10-06 08:00:00"), span), u"2026-10-06 08:00:00.000");
  // A time of day has no date to go to, so it is passed over in favour of the range start. The
  // dated time above is used as it is.
  EXPECT_EQ(defaultGoToTime(parseTimestamp(u"08:00:00"), span), u"2026-10-06 04:49:10.000Z");
}

TEST(GoToTimeTexts, SayWhereTheLookupLanded) {
  const RecordTime typed = parseTimestamp(u"2026-10-06 04:49:10");
  // The difference is in ticks of 100 ns: 11,064,000 / 10,000,000 = 1.1064 s, shown with its sign.
  // The target is dereferenced directly, which needs a time that has a date.
  GoToTimeAnswer answer{NearestRecord{100, parseTimestamp(u"2026-10-06 04:49:11.1064"), 11'064'000},
                        *makeTimeTarget(typed),
                        {}};
  const auto found = goToTimeAnswerText(answer, false);
  EXPECT_FALSE(found.warning);
  EXPECT_EQ(found.text,
            u"Go To Time: nearest record 2026-10-06 04:49:11.1064 (+1.1064 s from 2026-10-06 04:49:10.000)");
  answer.record.reset();
  // With no record, the plain text flag selects the wording: no times at all, or none with a date.
  EXPECT_EQ(goToTimeAnswerText(answer, true).text,
            u"Go To Time: this file has no record times (plain text).");
  EXPECT_EQ(goToTimeAnswerText(answer, false).text,
            u"Go To Time: no record of this file has a date and a time.");
  // A message takes precedence over the text for a missing record, and turns the answer into a
  // warning.
  answer.message = kLookupNotStarted;
  EXPECT_EQ(goToTimeAnswerText(answer, false).text,
            u"Go To Time: The file could not be read to find the time.");
  EXPECT_TRUE(goToTimeAnswerText(answer, false).warning);
  EXPECT_EQ(goToTimeStartText(typed),
            u"Go To Time: finding the record nearest 2026-10-06 04:49:10.000\u2026");
  EXPECT_EQ(goToTimeProgressText(0.5), u"Go To Time: reading the file's times\u2026 50 %");
}

}  // namespace
}  // namespace qv
