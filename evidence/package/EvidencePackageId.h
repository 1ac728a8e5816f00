#pragma once
// Package ids ("ev-" and 16 lower-case hex digits, in creation order) and member paths.

#include <cstdint>
#include <string>
#include <string_view>

#include "evidence/package/EvidenceManifest.h"

namespace qv {

// From the creation time (100-ns ticks since 1601, UTC): its milliseconds shifted left by 12 bits, or
// the last id handed out in this process plus 1 when that is larger, so ids always increase.
std::u16string newEvidencePackageId(std::int64_t createdTicks);
bool isEvidencePackageId(std::u16string_view text);
// "sources/source-{:03}/{}"
std::string packageMemberPath(std::uint32_t sourceIndex, std::string_view fileName);
std::u16string_view manifestSourceKindName(ManifestSourceKind kind);
// 0 "VALID", 2 "INCOMPLETE", 3 "UNSUPPORTED", anything else "MODIFIED".
std::u16string_view verificationVerdictName(std::uint8_t verdict);

}  // namespace qv
