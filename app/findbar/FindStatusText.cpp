/*
 * Turns the facts of a tab's find into the words, problem mark and tooltip of the status line. It
 * works from the given values alone and keeps no state, so the same facts give the same line.
 * findStatusLine picks by the state number and hands a found match to foundLine, which adds what
 * is known of the count.
 */
#include "app/findbar/FindStatusText.h"

#include <algorithm>
#include <cmath>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/BusyRead.h"

namespace qv::app {
namespace {

// In the order of the field numbers in FindStatusFacts::eventField, which index this array.
constexpr std::u16string_view kEventFields[] = {u"message", u"provider", u"event ID", u"level"};

// Rounds to whole percent, so 0.426 reads 43% and 0.996 already reads 100%; a fraction outside 0
// to 1 is held at the nearer end.
std::u16string percent(double fraction) {
  return format(u"{:.0f}%", std::clamp(fraction, 0.0, 1.0) * 100.0);
}

std::u16string matchesWord(std::uint64_t total) {
  return total == 1 ? u"match" : u"matches";
}

// Goes from the most to the least that is known: position and total ("3 / 12"), total alone, a
// count waiting or running, then plain "Found". An event field ends it early, as no count is shown
// with it.
FindStatusLine foundLine(const FindStatusFacts& facts) {
  FindStatusLine line;
  const std::u16string wrapped = facts.wrapped ? u"(wrapped) " : u"";
  if (facts.eventField) {
    // A field number of 4 or more would index past the array, so it reads as the message.
    const std::size_t field = *facts.eventField < 4 ? *facts.eventField : 0;
    line.text = wrapped + u"Found in the " + std::u16string(kEventFields[field]);
    return line;
  }
  if (facts.countDone && facts.ordinal) {
    line.text = wrapped + formatThousands(*facts.ordinal) + u" / " + formatThousands(facts.countTotal);
  } else if (facts.countDone) {
    line.text =
        wrapped + u"Found - " + formatThousands(facts.countTotal) + u" " + matchesWord(facts.countTotal);
  } else if (facts.countRunning && facts.countWaitingForReader) {
    line.text = wrapped + u"Found - waiting for its turn: " + archiveErrorText(ArchiveFailure::ReadersBusy);
  } else if (facts.countRunning) {
    line.text = wrapped + u"Found - counting " + percent(facts.countProgress);
  } else {
    line.text = wrapped + u"Found";
  }
  // Added to the finished text, as in "3 / 12 · incomplete". The line is marked as a problem
  // although a match was found, because the total covers only the part counted.
  if (facts.countDone && facts.countIncomplete) {
    line.text += u" \u00B7 incomplete";
    line.isError = true;
    line.tooltip = u"Search incomplete - " + formatThousands(facts.countTotal) + u" " +
                   matchesWord(facts.countTotal) + u" found before the count stopped:\n" + facts.countReason +
                   u"\nMatches after that point are not counted.";
  }
  return line;
}

}  // namespace

// Idle and unknown states give an empty line. No match and a failure are marked as problems, a
// cancelled find is not.
FindStatusLine findStatusLine(const FindStatusFacts& facts) {
  switch (facts.state) {
    case 1:
      if (facts.waitingForReader) return {waitingForReaderText(), false, {}};
      return {u"Searching... " + percent(facts.progress), false, {}};
    case 2:
      return foundLine(facts);
    // The hint about field conditions replaces only the general message; a more specific reason
    // from the workspace is shown as it is.
    case 3:
      // The workspace's own "No matches" says no more than the empty message does.
      if ((facts.message.empty() || facts.message == u"No matches") && facts.textReadAsCondition)
        return {u"No matches as text - for a field condition turn on Field condition", true,
                u"\"" + facts.queryText +
                    u"\" was searched as text. Turn on Field condition (the funnel button) to test it as a "
                    u"field of structured records, e.g. level = ERROR; the search runs again."};
      return {facts.message.empty() ? u"No matches" : facts.message, true, {}};
    case 4:
      return {u"Cancelled", false, {}};
    case 5:
      return {facts.message.empty() ? u"Search failed" : facts.message, true, {}};
    default:
      return {};
  }
}

}  // namespace qv::app
