/*
 * Creates the bearer token, stores it and reads it back. On disk it is an eight-byte signature
 * followed directly by the 47-character token, 55 bytes in all. readOrMakeHttpToken ties the parts
 * together: a file that passes the ownership, signature and format checks yields its token, and
 * any other outcome leads to a new token that replaces the file.
 */
#include "mcp/http/HttpTokenFile.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "core/files/AtomicFile.h"
#include "core/system/UniqueHandle.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {
namespace {

constexpr std::string_view kSignature = "VNKMCPT1";
constexpr std::string_view kTokenPrefix = "vnk_";
constexpr std::size_t kMaxTokenFileBytes = 65'536;
constexpr std::string_view kUrlSafeAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters; a rest of one or two bytes becomes two or three characters,
// without "=". The 32 bytes of a token are ten groups and a rest of two, so 40 + 3 = 43
// characters.
std::string urlSafeBase64(const unsigned char* bytes, std::size_t size) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kUrlSafeAlphabet[(value >> shift) & 63];
  }
  if (size - i == 1) {
    const unsigned value = bytes[i] << 16;
    for (int shift : {18, 12}) out += kUrlSafeAlphabet[(value >> shift) & 63];
  } else if (size - i == 2) {
    const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8);
    for (int shift : {18, 12, 6}) out += kUrlSafeAlphabet[(value >> shift) & 63];
  }
  return out;
}

// The file's bytes when it is a regular file of this user that nobody else may read or write.
std::optional<std::string> readPrivateFile(std::u16string_view path) {
  // O_NOFOLLOW refuses a symbolic link as the last path component. O_NONBLOCK keeps the open from
  // waiting on a FIFO, which the S_ISREG check then rejects.
  UniqueHandle file(::open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!file) return std::nullopt;
  struct stat facts {};
  // The checks use the open descriptor, so they describe the very file that is read even if the
  // path is replaced meanwhile. Mode 0640 fails, since 0640 & 077 leaves 040.
  if (::fstat(file.get(), &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != ::getuid() ||
      (facts.st_mode & 077) != 0 || static_cast<std::uint64_t>(facts.st_size) > kMaxTokenFileBytes) {
    return std::nullopt;
  }
  // One byte more than the limit, so that a file which grew after fstat is noticed as too large
  // instead of being cut short.
  std::string content(kMaxTokenFileBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    const ssize_t got = ::read(file.get(), content.data() + filled, content.size() - filled);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > kMaxTokenFileBytes) return std::nullopt;
  content.resize(filled);
  return content;
}

}  // namespace

std::u16string httpTokenPath(std::u16string_view dataFolder) {
  std::u16string path(dataFolder);
  path += u"/mcp-http.token";
  return path;
}

bool isWellFormedHttpToken(std::string_view token) {
  return token.size() == kHttpTokenLength && token.substr(0, kTokenPrefix.size()) == kTokenPrefix &&
         token.find_first_not_of(kUrlSafeAlphabet, kTokenPrefix.size()) == std::string_view::npos;
}

Result<std::string> makeHttpToken() {
  std::array<unsigned char, 32> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
    return makeError(ErrorKind::Internal, "mcp http token: RAND_bytes");
  }
  std::string token(kTokenPrefix);
  token += urlSafeBase64(random.data(), random.size());
  // The raw bytes are as good as the token, so they are wiped with a call that is not optimized
  // away as a plain memset could be.
  OPENSSL_cleanse(random.data(), random.size());
  return token;
}

Status writeTokenFile(std::u16string_view path, std::string_view token) {
  std::string content(kSignature);
  content += token;
  const Status written = writeFileAtomic(path, content, 0600);
  OPENSSL_cleanse(content.data(), content.size());
  return written;
}

std::optional<std::string> readTokenFile(std::u16string_view path) {
  std::optional<std::string> content = readPrivateFile(path);
  if (!content) return std::nullopt;
  std::optional<std::string> token;
  if (std::string_view(*content).substr(0, kSignature.size()) == kSignature) {
    const std::string_view stored = std::string_view(*content).substr(kSignature.size());
    // The length must match exactly: a line feed added by an editor makes 48 characters, and the
    // file counts as malformed.
    if (isWellFormedHttpToken(stored)) token = std::string(stored);
  }
  OPENSSL_cleanse(content->data(), content->size());
  return token;
}

Result<std::string> makeAndWriteHttpToken(std::u16string_view path) {
  Result<std::string> token = makeHttpToken();
  if (!token) return token;
  // A token that could not be stored is not handed out, since a later read of the file would not
  // return it.
  if (Status written = writeTokenFile(path, *token); !written) return written.error();
  return token;
}

Result<std::string> readOrMakeHttpToken(std::u16string_view path) {
  if (std::optional<std::string> token = readTokenFile(path)) return std::move(*token);
  return makeAndWriteHttpToken(path);
}

}  // namespace qv::mcp
