#pragma once
// The limits under which manifest.json is parsed, shared by its writer and its reader.

#include <cstddef>
#include <cstdint>

#include "core/json/JsonParser.h"

namespace qv {

inline constexpr JsonLimits kManifestJsonLimits{16'777'216, 128, 250'000};
// The most bytes manifest.json may hold in an archive.
inline constexpr std::uint64_t kMaxManifestMemberBytes = 16'777'216;
// The notes one source may hold.
inline constexpr std::size_t kMaxManifestSourceNotes = 200;

}  // namespace qv
