#include "alerts/history/FileFingerprint.h"

#include <algorithm>
#include <limits>
#include <vector>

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

FileFingerprint fileFingerprint(DocumentSession& session, std::uint64_t offset, std::uint32_t length) {
  LineScanner& scanner = session.scanner();
  const std::uint64_t start =
      std::max(offset > kContextBytes ? offset - kContextBytes : 0, scanner.dataStart());
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t wanted =
      offset > kMax - length - kContextBytes ? kMax : offset + length + kContextBytes;
  const std::uint64_t end = std::min(wanted, session.size());
  if (start >= end || offset < start) return {};
  std::vector<std::uint8_t> bytes;
  if (!scanner.readBytes(start, end, bytes) || bytes.size() != end - start) return {};
  FileFingerprint result;
  result.fingerprint = fnv1a64(bytes);
  result.fpBefore = static_cast<std::uint32_t>(offset - start);
  const std::uint64_t fromMatch = end - offset;
  result.fpMatch = static_cast<std::uint32_t>(std::min<std::uint64_t>(fromMatch, length));
  result.fpAfter = static_cast<std::uint32_t>(fromMatch - result.fpMatch);
  return result;
}

}  // namespace qv
