#pragma once
// A fingerprint of the bytes around an alert's match, so that a later reader can tell whether the file
// still holds the same bytes at the recorded offset.

#include <cstdint>
#include <span>

namespace qv {

class DocumentSession;
struct HeldGeneration;

struct FileFingerprint {
  std::uint64_t fingerprint = 0;  // 0: nothing could be read
  std::uint32_t fpBefore = 0;     // bytes hashed before the match
  std::uint32_t fpMatch = 0;      // bytes of the match hashed
  std::uint32_t fpAfter = 0;      // bytes hashed after the match
};

// 64-bit FNV-1a; a hash of 0 reads 1, so that 0 always means "none".
std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes);

// Up to 32 bytes either side of the match, within the document's data.
FileFingerprint fileFingerprint(DocumentSession& session, std::uint64_t offset, std::uint32_t length);

// Whether the document still holds, at `offset`, the bytes `around` was made of; true when `around` is
// no fingerprint (nothing tells otherwise).
bool holdsFingerprint(DocumentSession& session, std::uint64_t offset, const FileFingerprint& around);

// The same over a file a rotation left, as its document holds it (its own descriptor, or the bytes kept
// before a copy-and-truncate), for a match the alerts read there after the rotation.
FileFingerprint heldFingerprint(const HeldGeneration& held, std::uint64_t offset, std::uint32_t length);

}  // namespace qv
