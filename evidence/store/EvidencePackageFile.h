#pragma once
// A saved package read back without changing it: opened with its manifest, or its texts extracted to a
// folder as ordinary files for log tabs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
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

// Invalid data ("evidence package") with the sentence in `detail`. Hashes are not checked: that is
// verification's work.
Result<std::unique_ptr<OpenedEvidencePackage>> openEvidencePackage(std::u16string_view path,
                                                                   std::u16string* detail = nullptr);

// "<folder>/source-NNN <name>.log" for each file source's original.txt, after "scope-inventory.jsonl"
// when the package has one; a text extracted earlier is kept and listed.
Result<std::vector<std::u16string>> extractEvidenceForTabs(std::u16string_view path,
                                                           std::u16string_view folder,
                                                           std::u16string* detail = nullptr);

// A source's name as a file name: 80 characters, no control or reserved characters, no trailing dots
// or spaces; "source" when nothing is left.
std::u16string safeSourceFileName(std::u16string_view name);

}  // namespace qv
