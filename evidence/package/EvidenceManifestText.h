#pragma once
// manifest.json as text: written with two-space indentation, and read back with every check, refusing
// the whole manifest at its first defect.

#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "evidence/package/EvidenceManifest.h"

namespace qv {

inline constexpr std::u16string_view kManifestHashesText =
    u"Each artifact's sha256 is of the bytes stored in this archive (after redaction) - not of the original "
    u"source. The archive's own SHA-256 is kept outside it (the Varnek Evidence Store catalog and "
    u"<package>.zip.sha256).";

// Schema 1 stays 1 (a rewritten copy of an old package); otherwise 3 with an AI investigation, else 2.
std::u16string writeEvidenceManifest(const EvidenceManifest& manifest);
// The text, only when it reads back; otherwise the sentence for the user in `detail`.
Result<std::u16string> buildEvidenceManifest(const EvidenceManifest& manifest, std::u16string* detail);
// Invalid data ("evidence manifest"), or unsupported for a newer schema, with the sentence in `detail`.
Result<EvidenceManifest> parseEvidenceManifest(std::u16string_view text, std::u16string* detail = nullptr);

}  // namespace qv
