#include "search/scan/ScanContext.h"

#include "search/ledger/ScopeLedger.h"

namespace qv::scan {

bool ScanContext::takeSlot() {
  if (slotsLeft == 0) {
    dropped = true;
    return false;
  }
  --slotsLeft;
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
  const std::uint64_t comparisons = sequence.comparisons;
  sequence = {};
  sequence.comparisons = comparisons;
  dropped = false;
}

}  // namespace qv::scan
