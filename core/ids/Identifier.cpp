#include "core/ids/Identifier.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "core/base/Format.h"
#include "core/text/HexText.h"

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
  return format(u"{:08x}-", volumeSerial) + formatFileIdBytes(fileId);
}

std::u16string formatId(const FileIdentity& identity) {
  return formatId(identity.volumeSerial, identity.fileId);
}

std::u16string formatIdShort(const FileIdentity& identity) {
  return formatIdShort(identity.volumeSerial, identity.fileId);
}

bool systemRandomBytes(std::span<std::uint8_t> out) {
  if (out.size() > static_cast<std::size_t>(INT_MAX)) return false;
  return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

Result<std::u16string> newRandomId(const RandomBytesSource& source) {
  std::array<std::uint8_t, kRandomIdBytes> bytes{};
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
