/*
 * Holds the logic of a dialog that goes to a time, a byte offset or a line, without any window
 * code. The constructor picks the first choice; choose then sets the hint and the box text for it.
 * go reads the text by the current choice and gives a result, or nothing, with the reason in most
 * cases put in the hint by fail. An error stays in the hint until boxEdited or a new choice
 * restores the normal one. describeGoToTimes and defaultGoToTime make texts about a file's times
 * from its time span.
 */
#include "documents/goto/GoToDialogModel.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/DurationText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/TimeText.h"
#include "core/time/TimestampParse.h"

namespace qv {

namespace {

constexpr std::u16string_view kTimeExample = u"2026-10-06 04:49:10";
constexpr std::u16string_view kNeedDate =
    u"Enter a date with the time (2026-10-06 04:49:10) - a time of day alone could be any day.";
constexpr std::u16string_view kNeedDateAndTime =
    u"Enter a date and a time, e.g. 2026-10-06 04:49:10 or 2026-10-06 04:49:10.125.";
constexpr std::u16string_view kNeedOffset = u"Enter a byte offset, e.g. 1048576 or 64KB.";
constexpr std::u16string_view kNeedLine = u"Enter a line number (1 or more).";
constexpr std::u16string_view kUtcSuffix = u" UTC";

// The example of the time hint: the date and time to the second of the box's time (a time of this
// file), else a fixed one.
std::u16string timeExampleOf(std::u16string_view boxTime) {
  // A zero stands for any digit and other characters for themselves. From
  // "2026-10-06T04:49:10.125Z" the first 19 units are taken and the T becomes a space, giving
  // "2026-10-06 04:49:10".
  constexpr std::u16string_view shape = u"0000-00-00 00:00:00";
  if (boxTime.size() < shape.size()) return std::u16string(kTimeExample);
  std::u16string example(boxTime.substr(0, shape.size()));
  if (example[10] == u'T') example[10] = u' ';
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = example[i] >= u'0' && example[i] <= u'9';
    // One unit off the shape discards the whole text for the fixed example, so the hint never
    // shows a half-formed time.
    if (shape[i] == u'0' ? !digit : example[i] != shape[i]) return std::u16string(kTimeExample);
  }
  return example;
}

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x00A0 || c == 0x202F || c == 0x3000;
}

std::u16string_view trimmed(std::u16string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Digit groupings people type: spaces, commas and (narrow) no-break spaces.
std::u16string withoutSeparators(std::u16string_view text) {
  std::u16string out;
  for (const char16_t c : text) {
    if (c != u' ' && c != u',' && c != 0x00A0 && c != 0x202F) out.push_back(c);
  }
  return out;
}

std::optional<TimeRangeText> rangeTextOf(const TimeSummary& summary) {
  TimeSpanRanges ranges;
  // Local times and instants are kept as separate ranges. One with a count of zero is left unset,
  // since its minimum and maximum describe no record.
  if (summary.range.countLocal != 0) ranges.local = TickRange{summary.range.minLocal, summary.range.maxLocal};
  if (summary.range.countUtc != 0) ranges.instant = TickRange{summary.range.minUtc, summary.range.maxUtc};
  return formatTimeRange(ranges);
}

}  // namespace

GoToDialogModel::GoToDialogModel(GoToDialogState state) : state_(std::move(state)) {
  // A request for a time wins over all else. An unknown caret line (0) leads to the offset,
  // because the line box would start empty.
  if (state_.startWithTime) {
    choice_ = GoToChoice::time;
  } else if (state_.caretLine == 0 || state_.preferOffset) {
    choice_ = GoToChoice::offset;
  } else {
    choice_ = GoToChoice::line;
  }
  choose(choice_);
}

std::u16string GoToDialogModel::title() const {
  return state_.startWithTime ? u"Go To Time" : u"Go To";
}

void GoToDialogModel::choose(GoToChoice choice) {
  choice_ = choice;
  // showHint reads `choice_`, so the assignment must come first. It also clears an error left from
  // the previous choice.
  showHint();
  switch (choice_) {
    case GoToChoice::time:
      boxText_ = state_.defaultTime;
      break;
    case GoToChoice::offset:
      boxText_ = format(u"{}", state_.caretOffset);
      break;
    case GoToChoice::line:
      boxText_ = state_.caretLine != 0 ? format(u"{}", state_.caretLine) : std::u16string();
      break;
  }
}

void GoToDialogModel::showHint() {
  errorShown_ = false;
  switch (choice_) {
    case GoToChoice::time:
      // Without usable times the hint is the description alone, which then has to say why.
      hint_ = state_.timesAvailable
                  ? format(u"The record nearest this date and time ({}, fractions optional).\n",
                           timeExampleOf(state_.defaultTime))
                  : std::u16string();
      hint_ += state_.timeDescription;
      break;
    case GoToChoice::offset:
      hint_ = format(u"0 - {} bytes. Sizes like 64KB, 1.5MB or 8GB work (binary multiples).",
                     formatThousands(state_.dataSize));
      break;
    case GoToChoice::line:
      hint_ =
          state_.lineCount != 0
              ? format(u"1 - {}.", formatThousands(state_.lineCount))
              : std::u16string(u"Line numbers become available as the background line index reaches them.");
      break;
  }
}

void GoToDialogModel::boxEdited() {
  // Only an error is replaced, so ordinary typing does not rebuild the hint.
  if (errorShown_) showHint();
}

// Returns nullopt so that the readers can show a message and leave in one statement.
std::nullopt_t GoToDialogModel::fail(std::u16string_view message) {
  hint_ = format(u"\u26A0 {}", message);
  errorShown_ = true;
  return std::nullopt;
}

std::optional<GoToResult> GoToDialogModel::go(std::u16string_view boxText) {
  // Input beyond `kMaxInput` units is ignored, which bounds the work of the parsers on a huge
  // paste.
  const std::u16string_view text = boxText.substr(0, kMaxInput);
  if (choice_ == GoToChoice::time) return readTime(text);
  return readNumber(text);
}

std::optional<GoToResult> GoToDialogModel::readTime(std::u16string_view text) {
  if (!state_.timesAvailable) return std::nullopt;  // "Go" is disabled then
  const RecordTime time = parseTimestamp(trimmed(text));
  if (time.kind == TimeKind::timeOfDay) return fail(kNeedDate);
  // Both an instant and a local time are accepted, as each carries a date; whatever else the
  // parser returns, failure included, gets this message.
  if (time.kind != TimeKind::instant && time.kind != TimeKind::local) return fail(kNeedDateAndTime);
  return GoToResult{false, true, 0, time};
}

std::optional<GoToResult> GoToDialogModel::readNumber(std::u16string_view text) {
  // "1,048,576" becomes "1048576" and "64 KB" becomes "64KB" before parsing.
  const std::u16string digits = withoutSeparators(text);
  if (choice_ == GoToChoice::offset) {
    const auto offset = parseByteSize(digits);
    if (!offset) return fail(kNeedOffset);
    // Offsets count from 0, so with 1000 bytes 999 is the last one accepted. Empty data skips this
    // test, and the min below turns the offset into 0.
    if (state_.dataSize != 0 && *offset >= state_.dataSize) {
      return fail(format(u"Byte offset must be between 0 and {}.", formatThousands(state_.dataSize - 1)));
    }
    return GoToResult{true, false, std::min(*offset, state_.dataSize), {}};
  }
  const auto line = parseDecimalU64(digits);
  if (!line || *line == 0) return fail(kNeedLine);
  // A `lineCount` of 0 means the count is not known yet, so a line is then accepted without an
  // upper bound.
  if (state_.lineCount != 0 && *line > state_.lineCount) {
    return fail(format(u"Line number must be between 1 and {}.", formatThousands(state_.lineCount)));
  }
  return GoToResult{false, false, *line, {}};
}

GoToTimeDescription describeGoToTimes(const TimeSpan& span, bool plainText) {
  if (plainText) return {u"This file is plain text: its records have no times.", false};
  switch (span.state) {
    case TimeSpanState::noTimes:
      return {u"No record of this file has a date and a time.", false};
    case TimeSpanState::reading:
      // The progress is a fraction: 0.25 is shown as "25 %".
      return {format(u"The file's times are being read ({:.0f} %): the answer comes when they are.",
                     span.progress * 100.0),
              true};
    case TimeSpanState::complete:
      // A finished reading can still have no range to show; it then gets the same answer as
      // `noTimes`.
      if (const auto range = rangeTextOf(span.summary)) {
        return {format(u"File time range: {} \u2192 {}", range->startText, range->endText), true};
      }
      return {u"No record of this file has a date and a time.", false};
    case TimeSpanState::notRead:
    // Both states share the answer after the switch: the times still have to be read, yet going to
    // one is allowed.
    case TimeSpanState::partial:
      break;
  }
  return {u"The file's times are read first (in the background) - then the nearest record of the whole file.",
          true};
}

std::u16string defaultGoToTime(const std::optional<RecordTime>& currentRecordTime, const TimeSpan& span) {
  std::u16string text;
  // The current record's own time comes first, then the start of the file's range; with neither,
  // the box stays empty.
  if (currentRecordTime &&
      (currentRecordTime->kind == TimeKind::instant || currentRecordTime->kind == TimeKind::local)) {
    text = formatTimePoint(*currentRecordTime, true);
  } else if (const auto range = rangeTextOf(span.summary)) {
    text = range->startText;
  }
  // "2026-10-06 04:49:10 UTC" becomes "2026-10-06 04:49:10Z"; a text without the suffix is left as
  // it is.
  if (text.ends_with(kUtcSuffix)) text.replace(text.size() - kUtcSuffix.size(), kUtcSuffix.size(), u"Z");
  return text;
}

}  // namespace qv
