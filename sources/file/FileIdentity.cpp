/*
 * Builds a file's identity from its device, inode and birth time, for an open descriptor or for a
 * path. Both ways end in identityOfFacts, so their results can be compared with each other.
 */
#include "sources/file/FileIdentity.h"

#include <fcntl.h>

#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/time/TimeUnits.h"

namespace qv {

namespace {

constexpr const char* kIdentityContext = "identityOfHandle";

// Fixes the byte order whatever the machine's own: 0x1234 is stored as 34 12 followed by six
// zeros.
void putLittleEndian(std::uint64_t value, std::uint8_t* out) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Bytes 0 to 7 of fileId hold the inode and the next eight the birth time, which tells a new file
// from a deleted one whose inode it reuses. Changing this layout would stop stored identities from
// matching.
FileIdentity identityOfFacts(const sys::FileFacts& facts) {
  std::uint64_t birth = 0;  // zero where the file system keeps no birth time
  if (facts.hasBirthTime) {
    birth = static_cast<std::uint64_t>(facts.birthSeconds) * static_cast<std::uint64_t>(kNanosPerSecond) +
            facts.birthNanoseconds;
  }
  FileIdentity identity;
  identity.volumeSerial = facts.device;
  putLittleEndian(facts.inode, identity.fileId.data());
  putLittleEndian(birth, identity.fileId.data() + 8);
  return identity;
}

Result<FileIdentity> identityOfHandle(int fd) {
  auto facts = sys::factsOfHandle(fd, kIdentityContext);
  if (!facts) return facts.error();
  return identityOfFacts(*facts);
}

PathObservation fileIdentityOf(std::u16string_view path) {
  PathObservation observation;
  // O_PATH reads attributes only: it needs no read permission and never blocks on a FIFO.
  auto fd = sys::openFile(path, O_PATH, 0, "fileIdentityOf");
  // On failure only the error is set, so exists stays false.
  if (!fd) {
    observation.error = fd.error().code;
    return observation;
  }
  auto facts = sys::factsOfHandle(fd->get(), kIdentityContext);
  if (!facts) {
    observation.error = facts.error().code;
    return observation;
  }
  observation.exists = true;
  observation.regular = facts->isRegular();
  observation.identity = identityOfFacts(*facts);
  observation.size = facts->isDirectory() ? static_cast<std::uint64_t>(facts->lastWriteTicks()) : facts->size;
  return observation;
}

}  // namespace qv
