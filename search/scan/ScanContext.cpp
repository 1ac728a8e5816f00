/*
 * Does one step's bookkeeping: kept matches use up an allowance that, unlike the step's findings,
 * a reset does not restore.
 */
#include "search/scan/ScanContext.h"

#include "search/ledger/ScopeLedger.h"

namespace qv::scan {

bool ScanContext::takeResultSlot() {
  if (resultAllowance == 0) {
    resultsDropped = true;
    return false;
  }
  --resultAllowance;
  return true;
}

void ScanContext::noteScope(std::u16string_view path, ScopeOutcome outcome, std::u16string_view reason,
                            std::uint32_t sourcesMask) {
  if (ledger) ledger->add(makeScopeEntry(path, outcome, reason, sourcesMask));
}

void ScanContext::resetStep() {
  batch.clear();
  counters = {};
  decompressionStopped = false;
  // Carried over the reset, because no merge takes this count and clearing it would lose it.
  const std::uint64_t comparisons = sequence.comparisons;
  sequence = {};
  sequence.comparisons = comparisons;
  resultsDropped = false;
}

}  // namespace qv::scan
