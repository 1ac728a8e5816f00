/*
 * Turns a lookup's start, its progress and its answer into status texts; nothing is kept between
 * calls, and an answer without a record is flagged as a warning.
 */
#include "documents/goto/GoToTimeTexts.h"

#include "core/base/Format.h"
#include "core/text/numbers/DurationText.h"
#include "core/time/TimeText.h"

namespace qv {

std::u16string goToTimeStartText(const RecordTime& typed) {
  return format(u"Go To Time: finding the record nearest {}\u2026", formatTimePoint(typed, true));
}

std::u16string goToTimeProgressText(double progress) {
  // Progress is a fraction, so 0.42 shows as 42 %.
  return format(u"Go To Time: reading the file's times\u2026 {:.0f} %", progress * 100.0);
}

StatusText goToTimeAnswerText(const GoToTimeAnswer& answer, bool plainText) {
  // Tested before the record: a failed lookup may have no record either, and would otherwise be
  // told as a file without times.
  if (!answer.message.empty()) return {format(u"Go To Time: {}", answer.message), true};
  if (!answer.record) {
    if (plainText) return {u"Go To Time: this file has no record times (plain text).", true};
    return {u"Go To Time: no record of this file has a date and a time.", true};
  }
  return {format(u"Go To Time: nearest record {} ({} from {})", formatTimePoint(answer.record->time, true),
                 formatElapsed(answer.record->difference, true), formatTimePoint(answer.target.typed, true)),
          false};
}

}  // namespace qv
