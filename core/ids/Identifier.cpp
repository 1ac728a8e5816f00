/*
 * Turns file identities and random bytes into lower-case hex text. The formatters share one hex
 * writer and differ in how wide they write the volume, while random identifiers take their bytes
 * from a replaceable source, by default the kernel's.
 */
#include "core/ids/Identifier.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "core/base/Format.h"
#include "core/text/numbers/HexText.h"

namespace qv {

namespace {

constexpr std::size_t kRandomIdBytes = 16;

bool isSet(const FileIdBytes& fileId) {
  return std::any_of(fileId.begin(), fileId.end(), [](std::uint8_t b) { return b != 0; });
}

}  // namespace

std::u16string formatFileIdBytes(const FileIdBytes& fileId) {
  std::u16string text;
  text.reserve(fileId.size() * 2);
  appendHexBytes(text, fileId);
  return text;
}

std::u16string formatId(std::uint64_t volumeSerial, const FileIdBytes& fileId) {
  if (!isSet(fileId)) return {};
  return format(u"{:016x}-", volumeSerial) + formatFileIdBytes(fileId);
}

std::u16string formatIdShort(std::uint64_t volumeSerial, const FileIdBytes& fileId) {
  if (!isSet(fileId)) return {};
  // Eight is a minimum width, nothing is cut off: 0x1a2b gives "00001a2b-" and 0x123456789 gives
  // "123456789-".
  return format(u"{:08x}-", volumeSerial) + formatFileIdBytes(fileId);
}

std::u16string formatId(const FileIdentity& identity) {
  return formatId(identity.volumeSerial, identity.fileId);
}

std::u16string formatIdShort(const FileIdentity& identity) {
  return formatIdShort(identity.volumeSerial, identity.fileId);
}

bool systemRandomBytes(std::span<std::uint8_t> out) {
  // The kernel's generator, as OpenSSL's is seeded from it: asking it directly spares a window's start
  // the set-up of OpenSSL's generator for one identifier.
  std::size_t done = 0;
  // The kernel may hand over fewer bytes than asked, so the loop continues behind what has
  // arrived. A signal before any byte arrived (EINTR) is simply retried.
  while (done < out.size()) {
    const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

Result<std::u16string> newRandomId(const RandomBytesSource& source) {
  std::array<std::uint8_t, kRandomIdBytes> bytes{};
  // An empty std::function would throw when called, so it is tested first and reported like a
  // source that failed.
  if (!source || !source(bytes)) return makeError(ErrorKind::Internal, "newRandomId");
  std::u16string text;
  text.reserve(kRandomIdBytes * 2);
  appendHexBytes(text, bytes);
  return text;
}

Result<std::u16string> newRandomId() {
  return newRandomId(systemRandomBytes);
}

}  // namespace qv
