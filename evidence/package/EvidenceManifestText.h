#pragma once
// manifest.json as text: written with two-space indentation, and read back with every check, refusing
// the whole manifest at its first defect.

#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "evidence/package/EvidenceManifest.h"

namespace qv {

inline constexpr std::u16string_view kManifestHashesText =
    u"Each artifact's sha256 is of the bytes stored in this archive (after redaction) - not of the original "
    u"source. The archive's own SHA-256 is kept outside it (the Varnek Evidence Store catalog and "
    u"<package>.zip.sha256).";

// Schema 1 stays 1 (a rewritten copy of an old package); otherwise 3 with an AI investigation, else 2.
std::u16string writeEvidenceManifest(const EvidenceManifest& manifest);
// The text, only when it reads back; otherwise the sentence for the user, caused by the error. The
// manifest it read back goes to `readBack` when one is given.
Checked<std::u16string> buildEvidenceManifest(const EvidenceManifest& manifest,
                                              EvidenceManifest* readBack = nullptr);
// Refused with its sentence, caused by invalid data ("evidence manifest") or, for a newer schema, by
// unsupported.
Checked<EvidenceManifest> parseEvidenceManifest(std::u16string_view text);

}  // namespace qv
