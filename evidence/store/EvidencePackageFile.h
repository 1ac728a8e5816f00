#pragma once
// A saved package read back without changing it: opened with its manifest, or its texts extracted to a
// folder as ordinary files for log tabs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "evidence/package/EvidenceManifest.h"
#include "evidence/zip/ZipReader.h"
#include "sources/file/FileSource.h"

namespace qv {

struct OpenedEvidencePackage {
  std::unique_ptr<FileSource> source;
  std::uint64_t size = 0;
  ZipReader reader;
  EvidenceManifest manifest;
};

// Refused with the sentence, caused by invalid data ("evidence package"). Hashes are not checked:
// that is verification's work.
Checked<std::unique_ptr<OpenedEvidencePackage>> openEvidencePackage(std::u16string_view path);

// "<folder>/source-NNN <name>.log" for each file source's original.txt, after "scope-inventory.jsonl"
// when the package has one; a text extracted earlier is kept and listed. Refused as the package is; as
// invalid data or a limit ("evidence package") when a member does not read back whole or is too large;
// or caused by an I/O error ("evidence extract").
Checked<std::vector<std::u16string>> extractEvidenceForTabs(std::u16string_view path,
                                                            std::u16string_view folder);

// A source's name as a file name: 80 characters, no control or reserved characters, no trailing dots
// or spaces; "source" when nothing is left.
std::u16string safeSourceFileName(std::u16string_view name);

}  // namespace qv
