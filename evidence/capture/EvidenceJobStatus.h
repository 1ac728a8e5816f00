#pragma once
// How a capture is seen from outside: its state, what it is doing, what it kept and, when it ended
// without a package, why. Handed out as copies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evidence/package/EvidenceManifest.h"
#include "evidence/store/EvidenceCatalog.h"

namespace qv {

enum class EvidenceJobState : std::uint8_t { capturing = 0, saved = 1, failed = 2, cancelled = 3 };

enum class EvidenceFailureKind : std::uint8_t {
  none = 0,
  packageWriteFailed = 1,
  packageVerifyFailed = 2,
  limitExceeded = 3,
  quotaExceeded = 4,
  sourceUnavailable = 5,
  captureFailed = 6,
  cancelled = 7,
};

inline constexpr std::u16string_view kCaptureCancelledMessage = u"Cancelled - no package was saved";
inline constexpr std::size_t kStatusNoteChars = 300;

struct EvidenceJobStatus {
  std::uint64_t jobId = 0;
  std::u16string packageId;
  std::uint64_t searchId = 0;
  std::u16string requestedBy, via, client;
  std::u16string note;
  std::u16string reason;
  std::u16string linkedIncident;
  std::u16string wholeFileName;
  std::uint64_t scopeEntries = 0;
  EvidenceJobState state = EvidenceJobState::capturing;
  std::u16string phase = u"starting";
  std::u16string message;
  EvidenceFailureKind failureKind = EvidenceFailureKind::none;
  std::int64_t started = 0, ended = 0;
  std::uint64_t hits = 0;
  std::uint64_t hitsNotKept = 0;  // of a saved package: its hits whose records it does not hold
  std::u16string summary;
  std::vector<std::u16string> warnings;
  std::uint64_t bytesRead = 0, packageBytes = 0, estimatedBytes = 0;
  double progress = 0;
  std::uint64_t records = 0, events = 0, samples = 0;
  std::uint64_t replacements = 0;
  std::int64_t from = 0, to = 0;
  std::optional<EvidenceEntry> entry;
  std::u16string copyPath;  // the package's copy in the request's copy folder; empty when none
  bool complete = false;
  std::vector<std::u16string> completenessReasons;
  std::uint64_t sources = 0, contributingSources = 0;
  std::int64_t firstData = 0;
  // The saved package's scope counts, when it keeps the scope of its search.
  bool scopeKept = false;
  ScopeCounts scope;
  std::u16string scopeInventory;
};

// "capturing", "saved", "failed", "cancelled"; any other value is "failed".
std::u16string_view evidenceJobStateName(EvidenceJobState state);
// The wire code of a failure kind: empty for none, "capture_failed" for an unknown value.
std::string_view evidenceFailureCode(EvidenceFailureKind kind);

// The failure line the store keeps for a capture that ended without a package.
EvidenceFailureRecord failureRecordOf(const EvidenceJobStatus& status);

}  // namespace qv
