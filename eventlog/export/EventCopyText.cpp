/*
 * Builds the clipboard text by appending to a string the caller owns. The range function walks the
 * rows by index, looks up each provider name and passes both to the single-row function, which
 * picks one of four shapes: marker, pending, unreadable or normal message. Only a normal message
 * goes through the line splitter.
 */
#include "eventlog/export/EventCopyText.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/LocalTime.h"
#include "eventlog/texts/EventRowTexts.h"

namespace qv {
namespace {

constexpr std::u16string_view kCopyLineEnd = u"\r\n";
constexpr std::u16string_view kCopyContinuationIndent = u"\r\n    ";

// Splits at LF and drops a CR just before it, so "a\r\nb" and "a\nb" both give "a", CR LF, four
// spaces and "b". An empty message adds nothing; one that ends in LF leaves a last line holding
// just the indent.
void appendCopiedMessageLines(std::u16string& text, std::u16string_view message) {
  bool firstLine = true;
  while (true) {
    const std::size_t feed = message.find(u'\n');
    std::u16string_view line = message.substr(0, feed);
    if (feed != std::u16string_view::npos && !line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (!firstLine) text += kCopyContinuationIndent;
    text += line;
    firstLine = false;
    if (feed == std::u16string_view::npos) break;
    message.remove_prefix(feed + 1);
  }
}

}  // namespace

void appendEventCopyText(std::u16string& text, const EventRow& row, std::u16string_view provider) {
  if (!row.isEvent()) {
    text += format(u"{}  -- {}", formatLocalTimestamp(row.timeCreated), row.message);
    text += kCopyLineEnd;
    return;
  }
  text += format(u"{}  {:<11}  {}  {}  ", formatLocalTimestamp(row.timeCreated), eventLevelText(row.level),
                 provider, row.eventId);
  // A message still pending when the wait ran out is said so, as in the export, rather than copied as
  // an event without a message.
  if (row.messagePending()) {
    text += kEventMessagePendingNote;
    text += kCopyLineEnd;
    return;
  }
  if ((row.flags & kEventMessageUnreadable) != 0) {
    text += eventUnreadableText(row.message);
    text += kCopyLineEnd;
    return;
  }
  appendCopiedMessageLines(text, row.message);
  // A row can hold less text than the message's full length; the note then names that full length.
  if (row.message.size() < row.messageLength) {
    text += eventMessageContinuesNote(formatThousands(row.messageLength));
  }
  if ((row.flags & kEventMessageUnavailable) != 0) text += kEventMessageGoneNote;
  text += kCopyLineEnd;
}

std::u16string eventRangeCopyText(const EventRowsShared& rows, std::uint64_t first, std::uint64_t last) {
  std::u16string text;
  if (rows.count() == 0) return text;
  // The early return above keeps count() - 1 from wrapping at zero. A `first` beyond the clamped
  // `last` gives empty text.
  last = std::min(last, rows.count() - 1);
  for (std::uint64_t index = first; index <= last; ++index) {
    const EventRow& row = rows.row(index);
    appendEventCopyText(text, row, rows.providers.name(row.providerIndex));
  }
  return text;
}

}  // namespace qv
