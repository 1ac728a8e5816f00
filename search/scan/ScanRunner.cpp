/*
 * Drives the scans in order, one slice per call, and turns each scan's outcome into what the
 * caller does next. A slice runs one step, credits its matches to the ledger, merges it into the
 * session and only then acts on the outcome. A finished or failed scan is closed and the next
 * takes its place, so one failure does not end the search. A scan that trips the regex tally stays
 * current.
 */
#include "search/scan/ScanRunner.h"

#include <utility>

#include "core/base/Format.h"
#include "core/text/NumberText.h"
#include "search/ledger/ScopeLedger.h"

namespace qv::scan {

namespace {

constexpr std::u16string_view kCancelledReason = u"cancelled";
constexpr std::u16string_view kStoppedReason = u"stopped";

std::u16string tallyText(std::uint64_t n, std::u16string_view one, std::u16string_view many) {
  return format(u"{} {}", formatThousands(n), n == 1 ? one : many);
}

}  // namespace

ScanRunner::ScanRunner(std::vector<std::unique_ptr<Scan>> scans, ScanContext& context, SessionHits& hits,
                       std::shared_ptr<ScopeLedger> ledger)
    : scans_(std::move(scans)), context_(context), hits_(hits), ledger_(std::move(ledger)) {}

SliceResult ScanRunner::runSlice() {
  // Asked before the stop flag, so a run whose scans are all closed reports finished even when a
  // stop comes late.
  if (current_ >= scans_.size()) return {SliceEnd::finished, 0};
  if (context_.stopRequested()) return {SliceEnd::stopped, 0};
  Scan& scan = *scans_[current_];
  const std::int32_t index = scan.ledgerIndex();
  // A scan takes many slices, but its target is marked started only on the first.
  if (!currentStarted_) {
    if (ledger_ && index >= 0) ledger_->markStarted(index);
    currentStarted_ = true;
  }
  const std::uint64_t matchesBefore = context_.counters[Counter::matches];
  const ScanOutcome outcome = scan.step(context_);
  // Must come before the merge, which sets the counters back to zero; the difference would then
  // wrap below zero.
  if (ledger_) ledger_->addMatches(index, context_.counters[Counter::matches] - matchesBefore);
  hits_.mergeStep(context_);
  switch (outcome) {
    case ScanOutcome::more:
      return {SliceEnd::runAgain, 0};
    case ScanOutcome::wait:
      return {SliceEnd::wait, scan.resumeDelayMs};
    case ScanOutcome::done:
      closeCurrent(true);
      return {current_ < scans_.size() ? SliceEnd::runAgain : SliceEnd::finished, 0};
    case ScanOutcome::failed:
      closeCurrent(false);
      return {current_ < scans_.size() ? SliceEnd::runAgain : SliceEnd::finished, 0};
    case ScanOutcome::tooExpensive:
      // Built after the merge, so its totals include the step that tripped the tally.
      endText_ = tooExpensiveText();
      return {SliceEnd::tooExpensive, 0};
  }
  return {SliceEnd::finished, 0};
}

void ScanRunner::closeCurrent(bool searched) {
  Scan& scan = *scans_[current_];
  if (searched) {
    ++finished_;
  } else {
    ++failed_;
    if (failureText_.empty()) failureText_ = scan.message;
  }
  if (ledger_)
    ledger_->finishTarget(scan.ledgerIndex(), searched, searched ? std::u16string() : scan.message);
  // Frees the scan, so `scan` dangles from here on; its message and ledger index have to be read
  // before.
  scans_[current_].reset();
  ++current_;
  currentStarted_ = false;
}

void ScanRunner::noteEndedEarly(bool cancelled) {
  if (!ledger_) return;
  const std::u16string_view reason = cancelled ? kCancelledReason : kStoppedReason;
  // Starts at the current scan, which may be partly read; those before it are closed and already
  // released.
  for (std::size_t i = current_; i < scans_.size(); ++i) {
    if (scans_[i]) scans_[i]->noteUnreached(*ledger_, reason);
  }
  ledger_->finishUnfinished(reason);
}

std::u16string ScanRunner::tooExpensiveText() const {
  std::uint64_t worstCondition = 0;
  std::uint64_t worstCount = 0;
  if (context_.predicate && context_.predicate->failures) {
    const auto& failures = *context_.predicate->failures;
    for (std::size_t i = 0; i < failures.size(); ++i) {
      // Strictly greater, so the first of equal counts wins: failures of 0, 3, 3 name condition 2.
      // Conditions are numbered from 1, which leaves 0 for no failure at all.
      if (failures[i] > worstCount) {
        worstCount = failures[i];
        worstCondition = i + 1;
      }
    }
  }
  const std::u16string what = worstCondition > 0
                                  ? format(u"The regular expression of condition {}", worstCondition)
                                  : std::u16string(u"This regular expression");
  const SessionHitsSnapshot totals = hits_.snapshot();
  return format(
      u"{} is too expensive for the data searched - simplify the pattern. {} exceeded the regex complexity "
      u"limit; the {} found before are kept (incomplete).",
      what, tallyText(totals.counters[Counter::linesOverRegexLimit], u"line", u"lines"),
      tallyText(totals.counters[Counter::matches], u"match", u"matches"));
}

}  // namespace qv::scan
