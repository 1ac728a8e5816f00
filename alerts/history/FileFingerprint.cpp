/*
 * Hashes the bytes around a match and later checks whether a document still holds them.
 * fingerprintWithin picks the window, clips it to the data and records how many bytes lie before,
 * in and after the match; its callers supply the bounds and a way to read. holdsFingerprint
 * rebuilds the window from those counts, so hash and counts must be kept together. A failed read
 * gives an empty fingerprint rather than an error.
 */
#include "alerts/history/FileFingerprint.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "documents/live/HeldGeneration.h"
#include "documents/session/DocumentSession.h"
#include "sources/lines/LineScanner.h"

namespace qv {
namespace {

constexpr std::uint64_t kContextBytes = 32;
constexpr std::uint64_t kFnvBasis = 0xCBF29CE484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ULL;

}  // namespace

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = kFnvBasis;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= kFnvPrime;
  }
  return hash == 0 ? 1 : hash;
}

namespace {

// Up to 32 bytes either side of the match within [dataStart, dataEnd), read by `read` (false when it
// cannot give them all).
template <typename Read>
FileFingerprint fingerprintWithin(std::uint64_t dataStart, std::uint64_t dataEnd, std::uint64_t offset,
                                  std::uint32_t length, Read read) {
  // Compared before subtracting, since the unsigned difference would wrap for a match in the first
  // 32 bytes: offset 10 gives 0, which is then raised to dataStart if that is later.
  const std::uint64_t start = std::max(offset > kContextBytes ? offset - kContextBytes : 0, dataStart);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Tests for overflow before adding; a sum that would not fit becomes the maximum and is cut to
  // dataEnd.
  const std::uint64_t wanted =
      offset > kMax - length - kContextBytes ? kMax : offset + length + kContextBytes;
  const std::uint64_t end = std::min(wanted, dataEnd);
  if (start >= end || offset < start) return {};
  std::vector<std::uint8_t> bytes;
  if (!read(start, end, bytes) || bytes.size() != end - start) return {};
  FileFingerprint result;
  result.fingerprint = fnv1a64(bytes);
  result.fpBefore = static_cast<std::uint32_t>(offset - start);
  const std::uint64_t fromMatch = end - offset;
  // A match may run past the data. With dataEnd 1'000, offset 990 and length 20, the window is 958
  // to 1'000: 32 bytes before, 10 of the match and 0 after.
  result.fpMatch = static_cast<std::uint32_t>(std::min<std::uint64_t>(fromMatch, length));
  result.fpAfter = static_cast<std::uint32_t>(fromMatch - result.fpMatch);
  return result;
}

bool readAllAt(ByteSource& source, std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& bytes) {
  bytes.resize(end - start);
  std::uint64_t filled = 0;
  while (filled < bytes.size()) {
    const Result<std::uint64_t> got =
        source.readAt(start + filled, std::span<std::uint8_t>(bytes).subspan(filled));
    // A source may give fewer bytes than asked, hence the loop; a read of 0 bytes must end it, or
    // it would never finish.
    if (!got || *got == 0) return false;
    filled += *got;
  }
  return true;
}

}  // namespace

FileFingerprint fileFingerprint(DocumentSession& session, std::uint64_t offset, std::uint32_t length) {
  LineScanner& scanner = session.scanner();
  return fingerprintWithin(scanner.dataStart(), session.size(), offset, length,
                           [&](std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& bytes) {
                             return scanner.readBytes(start, end, bytes);
                           });
}

bool holdsFingerprint(DocumentSession& session, std::uint64_t offset, const FileFingerprint& around) {
  if (around.fingerprint == 0) return true;
  if (offset < around.fpBefore) return false;
  // Uses the stored counts instead of clipping anew, so a file that has grown since is still
  // compared over the same bytes. A window that was 32, 10 and 0 stays 42 bytes long.
  const std::uint64_t start = offset - around.fpBefore;
  const std::uint64_t end = offset + around.fpMatch + around.fpAfter;
  if (end > session.size()) return false;
  std::vector<std::uint8_t> bytes;
  if (!session.scanner().readBytes(start, end, bytes) || bytes.size() != end - start) return false;
  return fnv1a64(bytes) == around.fingerprint;
}

FileFingerprint heldFingerprint(const HeldGeneration& held, std::uint64_t offset, std::uint32_t length) {
  const auto readFrom = [](ByteSource& source) {
    return [&source](std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& bytes) {
      return readAllAt(source, start, end, bytes);
    };
  };
  // Kept bytes take precedence over the descriptor and cover only keptStart to keptEnd, so the
  // window is clipped to that range rather than to a file size.
  if (held.kept) return fingerprintWithin(held.keptStart, held.keptEnd, offset, length, readFrom(*held.kept));
  if (!held.file) return {};
  const Result<std::uint64_t> size = held.file->size();
  if (!size) return {};
  return fingerprintWithin(0, *size, offset, length, readFrom(*held.file));
}

}  // namespace qv
