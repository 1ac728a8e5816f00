#pragma once
// README.txt of an evidence package: an account of the package for a person who opens the archive
// without Varnek. Lines end with CR LF; the package stores it as UTF-8 after a byte-order mark.

#include <cstddef>
#include <limits>
#include <string>

#include "evidence/package/EvidenceManifest.h"

namespace qv {

inline constexpr std::size_t kReadmeNoLimit = std::numeric_limits<std::size_t>::max();

// `listLimit` caps the sources and the files listed, each on its own (the details view passes 50).
std::u16string writeEvidenceReadme(const EvidenceManifest& manifest, std::size_t listLimit = kReadmeNoLimit);

}  // namespace qv
