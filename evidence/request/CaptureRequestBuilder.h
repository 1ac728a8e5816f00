#pragma once
// Checks a package request against the open workspace and the search service, in a fixed order, and
// turns it into the capture request: the package description stamped with who, when and which program,
// the sources and hits to read, the user's redaction rules and a lease on the search. Every refusal
// that can be known before anything is read is one sentence here; a refusal leaves nothing behind.

#include <cstdint>

#include "core/base/Checked.h"
#include "evidence/capture/EvidenceCaptureRequest.h"
#include "evidence/request/EvidencePackageRequest.h"
#include "evidence/request/EvidenceRequestContext.h"

namespace qv {

class Workspace;

inline constexpr std::uint32_t kMaxContextRecords = 1'000;
inline constexpr std::int64_t kMaxContextMs = 21'600'000;  // 6 hours
inline constexpr std::size_t kMaxPackageHits = 5'000;
inline constexpr std::size_t kMaxPackageNoteChars = 2'000;

// The capture request, or the sentence of the first refusal. Runs on the window thread: it reads the
// workspace's documents and tabs.
Checked<EvidenceCaptureRequest> buildCaptureRequest(const EvidenceRequestContext& context,
                                                    EvidencePackageRequest request, Workspace& workspace);

// Whether a manifest of these counts stays within one package's limits of JSON values, characters
// and archive files.
bool manifestFits(std::uint64_t hits, std::uint64_t fileSources, std::uint64_t eventSources,
                  std::uint64_t metricInputs);

}  // namespace qv
