// The sections about where the file and the caret stand: Live, Time range and Position.

#include <cmath>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "documents/inspector/FileInspectorSections.h"
#include "documents/inspector/InspectorTexts.h"

namespace qv::inspector {

namespace {

// Compared against the start of both texts of the range, so formatted times must begin with the
// date in this form.
constexpr std::size_t kDateLength = 10;  // "YYYY-MM-DD"
constexpr std::size_t kYearLength = 4;

// Drops the fraction, so 1536.9 is shown as the size text of 1536 bytes. A negative rate becomes 0
// before the cast, because converting a negative double to an unsigned integer is undefined.
std::u16string growthText(double bytesPerSecond) {
  auto whole = static_cast<std::uint64_t>(std::max(0.0, std::floor(bytesPerSecond)));
  return formatByteSize(whole) + u"/s";
}

// Both ends on other days of the same year: the year is said once, by neither.
void addRangeRows(InspectorSection& section, const TimeSpanRanges& span, std::u16string_view fromLabel,
                  std::u16string_view toLabel) {
  // Without a formatted range no rows are added, and the caller's section keeps just the rows it
  // already has.
  auto texts = formatTimeRange(span);
  if (!texts) return;
  std::u16string_view startDate = std::u16string_view(texts->startText).substr(0, kDateLength);
  std::u16string_view endDate = std::u16string_view(texts->endText).substr(0, kDateLength);
  // True for 2024-03-01 to 2024-03-05. False within one day, and false for 2023-12-31 to
  // 2024-01-01, where the years differ. Both ends get the same flag, so they are treated alike.
  bool sharedYear =
      startDate != endDate && startDate.substr(0, kYearLength) == endDate.substr(0, kYearLength);
  section.add(std::u16string(fromLabel), dropSharedYear(sharedYear, texts->startText));
  section.add(std::u16string(toLabel), dropSharedYear(sharedYear, texts->endText));
  section.add(u"Span", texts->durationText);
}

// Share of the data before the caret, leaving out the bytes ahead of `firstOffset`. With size
// 1003, first offset 3 and caret 503 it is 500 * 100 / 1000 = 50.0.
double positionPercent(const InspectorDocument& document, std::uint64_t caret) {
  // A file without data counts as 100 %. This also keeps the division below from a zero divisor
  // and the unsigned subtraction from wrapping.
  if (document.size <= document.firstOffset) return 100.0;
  // A caret inside the skipped leading bytes counts as 0 %; the unsigned difference would
  // otherwise wrap to a huge number.
  double offset = caret > document.firstOffset ? static_cast<double>(caret - document.firstOffset) : 0.0;
  return offset * 100.0 / static_cast<double>(document.size - document.firstOffset);
}

}  // namespace

std::optional<InspectorSection> liveSection(const InspectorDocument& document,
                                            const InspectorContext& context) {
  // For the decision below an unknown count is the same as zero. The row further down tests the
  // optional itself, so a known zero is still shown while paused.
  std::uint64_t newLines = document.newLinesSincePause.value_or(0);
  // A rate under 1 byte per second does not count as growing; growthText would round it down to 0.
  bool growing = document.growthBytesPerSecond && *document.growthBytesPerSecond >= 1.0;
  // One reason is enough to show the section: growth now, lines waiting behind a pause, or bytes
  // gained since opening. A file that grew by 10 bytes and then went idle therefore keeps its
  // section.
  if (!growing && !(document.paused && newLines > 0) && document.growthSinceOpen == 0) return std::nullopt;

  InspectorSection section;
  section.id = InspectorSectionId::Live;
  section.title = u"Live";
  std::u16string state = document.paused ? u"PAUSED" : u"LIVE";
  section.add(u"State", state, InspectorAction::PauseOrGoLive);
  // The line rate is tied to the byte rate: without a measured growth neither row appears.
  if (document.growthBytesPerSecond) {
    section.add(u"Growth", growthText(*document.growthBytesPerSecond));
    section.add(u"Lines", document.lineRateText);
  }
  if (document.lastAppend) section.add(u"Last append", formatAge(*document.lastAppend, context.now));
  if (document.paused && document.newLinesSincePause)
    section.add(u"New while paused", formatThousands(newLines));
  section.add(u"Since opened", u"+" + formatByteSize(document.growthSinceOpen));
  // A known rate wins over the state, so even a paused file shows its rate here.
  section.summary = document.growthBytesPerSecond ? growthText(*document.growthBytesPerSecond) : state;
  return section;
}

InspectorSection timeRangeSection(const InspectorDocument& document) {
  const InspectorTimeRange& range = document.timeRange;
  InspectorSection section;
  section.id = InspectorSectionId::TimeRange;
  section.title = u"Time range";
  switch (range.state) {
    case InspectorTimeState::None:
      // This case returns instead of breaking, so a file without times does not get the Go To Time
      // button added after the switch.
      section.add(u"Time range", u"Not available").dim = true;
      section.addNote(range.plainText ? u"Plain text has no record times."
                                      : u"No record has a date and a time.");
      section.summary = u"not available";
      return section;
    case InspectorTimeState::NotRead:
      section.add(u"State",
                  qv::format(u"Not read yet (files over {} are read when asked)",
                             formatByteSize(range.automaticLimit)),
                  InspectorAction::ReadFileTimes);
      section.summary = u"not read";
      break;
    case InspectorTimeState::Reading:
      // `progress` runs from 0 to 1, so 0.42 is shown as 42 %. Unlike the unread and partial
      // states, this row carries no action to start a reading.
      section.add(u"State", qv::format(u"Reading the file's times\u2026 {:.0f} %", range.progress * 100));
      addRangeRows(section, range.span, u"From (so far)", u"To (so far)");
      section.summary = u"reading\u2026";
      break;
    case InspectorTimeState::Partial:
      section.add(u"State",
                  qv::format(u"Partial - read {} of {}", formatByteSize(range.bytesRead),
                             formatByteSize(document.size)),
                  InspectorAction::ReadFileTimes);
      addRangeRows(section, range.span, u"From (so far)", u"To (so far)");
      section.summary = u"partial";
      break;
    case InspectorTimeState::Complete: {
      addRangeRows(section, range.span, u"From", u"To");
      section.add(u"Records", qv::format(u"{} with a date and time", formatThousands(range.recordsWithTime)));
      if (range.recordsWithoutTime > 0) {
        section.addNote(
            qv::format(u"{} without one (not in the range)", formatThousands(range.recordsWithoutTime)));
      }
      // Formatted a second time because addRangeRows keeps its texts to itself. A span that gives
      // no text leaves the summary empty.
      auto texts = formatTimeRange(range.span);
      section.summary = texts ? texts->rangeText : std::u16string();
      break;
    }
  }
  section.actions.push_back({u"Go To Time", InspectorAction::GoToTime});
  return section;
}

InspectorSection positionSection(const InspectorDocument& document, const InspectorContext& context,
                                 std::uint32_t viewId) {
  InspectorSection section;
  section.id = InspectorSectionId::Position;
  section.title = u"Position";
  // The context holds one position, which may belong to another view of the document. Its caret
  // must not be shown for this view, so the section ends with a placeholder row and no summary.
  if (!context.position || context.position->viewId != viewId) {
    section.add(u"Line", u"-");
    return section;
  }
  const InspectorPosition& position = *context.position;
  // The row stays even when the line number is unknown, since its action also accepts an offset.
  // An unknown column has no row at all.
  section.add(
      u"Line",
      position.lineKnown ? formatThousands(position.line) : std::u16string(u"- (index not there yet)"),
      InspectorAction::GoToLineOrOffset);
  if (position.columnKnown) section.add(u"Column", formatThousands(position.column));
  section.add(u"Byte offset", formatThousands(position.caret), InspectorAction::GoToLineOrOffset);
  std::u16string percent = qv::format(u"{:.1f}%", positionPercent(document, position.caret));
  section.add(u"Position", percent);
  // Only a record spanning several lines gets this row; for a single line it would add nothing to
  // the Line row.
  if (const InspectorRecord* record = recordAtPosition(context, viewId); record && record->lineCount > 1) {
    section.add(u"Record", qv::format(u"{} lines from line {}", formatThousands(record->lineCount),
                                      record->lineNumberKnown ? formatThousands(record->lineNumber) : u"?"));
  }
  if (position.hasSelection) {
    // The start may lie after the end. Ordering them first makes 500 to 200 a selection of 300
    // bytes instead of a wrapped unsigned difference.
    std::uint64_t low = std::min(position.selectionStart, position.selectionEnd);
    std::uint64_t high = std::max(position.selectionStart, position.selectionEnd);
    section.add(u"Selection", formatByteSize(high - low));
  }
  // Falls back to the percentage, which needs no line index.
  section.summary = position.lineKnown ? u"line " + formatThousands(position.line) : percent;
  return section;
}

}  // namespace qv::inspector
