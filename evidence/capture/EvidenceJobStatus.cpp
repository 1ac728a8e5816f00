/*
 * Turns a capture's state and failure kind into fixed names, and copies a status into the flat
 * failure record, whose state and code are those same names.
 */
#include "evidence/capture/EvidenceJobStatus.h"

#include "core/text/utf/Utf.h"

namespace qv {

std::u16string_view evidenceJobStateName(EvidenceJobState state) {
  switch (state) {
    case EvidenceJobState::capturing:
      return u"capturing";
    case EvidenceJobState::saved:
      return u"saved";
    case EvidenceJobState::cancelled:
      return u"cancelled";
    case EvidenceJobState::failed:
      // There is no default label: failed and a value outside the enum both leave the switch for
      // the return below it.
      break;
  }
  return u"failed";
}

// The views point at string literals, so they stay valid. writeWholeFile matches three of these
// spellings to get a kind back, and takes other codes as packageWriteFailed.
std::string_view evidenceFailureCode(EvidenceFailureKind kind) {
  switch (kind) {
    case EvidenceFailureKind::none:
      return "";
    case EvidenceFailureKind::packageWriteFailed:
      return "package_write_failed";
    case EvidenceFailureKind::packageVerifyFailed:
      return "package_verify_failed";
    case EvidenceFailureKind::limitExceeded:
      return "evidence_limit_exceeded";
    case EvidenceFailureKind::quotaExceeded:
      return "evidence_quota_exceeded";
    case EvidenceFailureKind::sourceUnavailable:
      return "source_unavailable";
    case EvidenceFailureKind::cancelled:
      return "cancelled";
    case EvidenceFailureKind::captureFailed:
      break;
  }
  return "capture_failed";
}

// Expects a status that has its final state and kind, as both are copied unchecked: state
// cancelled with kind cancelled gives "cancelled" twice, while kind none leaves the code empty.
EvidenceFailureRecord failureRecordOf(const EvidenceJobStatus& status) {
  EvidenceFailureRecord record;
  record.id = status.packageId;
  record.job = status.jobId;
  record.search = status.searchId;
  record.started = status.started;
  record.ended = status.ended;
  record.state = std::u16string(evidenceJobStateName(status.state));
  record.code = utf8ToUtf16(evidenceFailureCode(status.failureKind));
  record.reason = status.message;
  record.hits = status.hits;
  record.by = status.requestedBy;
  return record;
}

}  // namespace qv
