#pragma once
// Names that must be unique: texts of file identities and random identifiers of 128 bits.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"

namespace qv {

using FileIdBytes = std::array<std::uint8_t, 16>;

// The texts of a file identity, as evidence, incidents, answers and the command line write them.
std::u16string formatId(const FileIdentity& identity);
std::u16string formatIdShort(const FileIdentity& identity);

// "{:016x}-" of the volume (the device on Linux) and the 32 hex digits of the file id; empty when the
// file id is all zeros (an identity that is not set).
std::u16string formatId(std::uint64_t volumeSerial, const FileIdBytes& fileId);
// The same with the volume as "{:08x}-" (more digits when it needs them).
std::u16string formatIdShort(std::uint64_t volumeSerial, const FileIdBytes& fileId);
// The 32 hex digits of the file id alone.
std::u16string formatFileIdBytes(const FileIdBytes& fileId);

// Fills the span with unpredictable bytes, or returns false.
using RandomBytesSource = std::function<bool(std::span<std::uint8_t>)>;

// The system's cryptographic generator.
bool systemRandomBytes(std::span<std::uint8_t> out);

// 32 lower-case hex digits of 16 random bytes. Fails (internal error, "newRandomId") when the source
// has no random bytes to give: identifiers guard sessions and transfers, so a guessable one is worse than
// none.
Result<std::u16string> newRandomId();
Result<std::u16string> newRandomId(const RandomBytesSource& source);

}  // namespace qv
