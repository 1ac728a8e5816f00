/*
 * Spends the result allowance one match at a time and records a refusal.
 */
#include "documents/services/ScanContext.h"

namespace qv {

bool ScanContext::takeResultSlot() {
  if (resultAllowance > 0) {
    --resultAllowance;
    return true;
  }
  resultsDropped = true;
  return false;
}

}  // namespace qv
