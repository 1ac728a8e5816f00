#pragma once
// Whether an evidence package is still exactly what was saved: a verdict, the problems in plain words,
// and what was read on the way. Changes nothing and holds no state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evidence/package/EvidenceManifest.h"

namespace qv {

class ByteSource;

enum class EvidenceVerdict : std::uint8_t { valid = 0, modified = 1, incomplete = 2, unsupported = 3 };

struct EvidenceVerification {
  EvidenceVerdict verdict = EvidenceVerdict::valid;
  std::u16string archiveSha256;  // empty when the archive could not be read to its end
  bool archiveHashChecked = false;
  std::uint64_t artifactsChecked = 0;
  std::vector<std::u16string> problems;
  std::optional<EvidenceManifest> manifest;
  std::optional<ScopeCounts> inventoryCounts;
};

// The manifest a writer built and read back itself (buildEvidenceManifest), as the UTF-8 bytes it
// stored: when the archive's manifest.json holds exactly these bytes, what they read back to is known.
struct WrittenManifest {
  std::string_view bytes;
  const EvidenceManifest& readBack;
};

// Never fails as a call: every defect is a problem and a verdict. `expectedSha256` may be empty: the
// archive's hash is then reported but not compared. With `written`, a manifest.json of the same bytes is
// taken as `written` read it back (the same text reads back the same); any other is parsed.
EvidenceVerification verifyEvidencePackage(ByteSource& source, std::uint64_t size,
                                           std::u16string_view expectedSha256,
                                           const WrittenManifest* written = nullptr);

}  // namespace qv
