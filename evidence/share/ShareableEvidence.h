#pragma once
// A shareable copy of a saved package: a new package with the same (already redacted) files but without
// local paths, file identities or the identity of the node that made the original. Made from the saved
// package alone, verified before it is kept, and never added to the store's catalogue.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "evidence/package/EvidenceManifest.h"

namespace qv {

inline constexpr std::u16string_view kShareableLimitation =
    u"A shareable copy: local paths, file identities and the Varnek node are not included; the original "
    u"package "
    u"keeps them.";

// The copy's manifest before its artifacts are replaced.
EvidenceManifest shareableManifest(const EvidenceManifest& original, std::u16string_view newId,
                                   std::u16string_view originalSha256, std::int64_t createdTicks);

// "<folder>/<new id>.zip" with its SHA-256 file; refused as the package reader refuses when the
// original cannot be opened, else caused by an I/O error ("shareable evidence").
Checked<std::u16string> writeShareableEvidence(std::u16string_view originalPath,
                                               std::u16string_view originalSha256, std::u16string_view folder,
                                               std::int64_t createdTicks);

}  // namespace qv
