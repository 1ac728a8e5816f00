#pragma once
// The limits under which manifest.json is parsed, shared by its writer and its reader.

#include "core/json/JsonParser.h"

namespace qv {

inline constexpr JsonLimits kManifestJsonLimits{16'777'216, 128, 250'000};

}  // namespace qv
