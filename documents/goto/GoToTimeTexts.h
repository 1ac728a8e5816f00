#pragma once
// The status texts of Go To Time, as the main frame shows them while a lookup runs and when its answer
// arrives.

#include <string>

#include "core/time/TimeValue.h"
#include "documents/goto/GoToTimeAnswer.h"

namespace qv {

struct StatusText {
  std::u16string text;
  bool warning = false;
};

// "Go To Time: finding the record nearest 2026-10-06 04:49:10.000…"
std::u16string goToTimeStartText(const RecordTime& typed);
// "Go To Time: reading the file's times… 42 %"
std::u16string goToTimeProgressText(double progress);
// The nearest record with its distance from the typed time, or why there is none.
StatusText goToTimeAnswerText(const GoToTimeAnswer& answer, bool plainText);

}  // namespace qv
