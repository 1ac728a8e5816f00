/*
 * Computes SHA-256 through OpenSSL's EVP digest and writes digests as hex. A Sha256 object starts
 * its context on construction, takes any number of updates and starts afresh in finish(). Errors
 * are only remembered while data is fed in, so a caller learns of them from finish(); the text
 * helpers turn them into an empty string.
 */
#include "core/ids/Sha256.h"

#include <openssl/evp.h>

#include <algorithm>

#include "core/text/numbers/HexText.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

// Bounded pieces keep any one call of the digest well inside the lengths every back end takes.
constexpr std::size_t kMostBytesPerUpdate = std::size_t{1} << 30;
constexpr std::size_t kTaggedHexDigits = 16;

}  // namespace

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  // The null test has to come first: the context is used only when it was allocated.
  failed_ = state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1;
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
  while (!failed_ && !bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), kMostBytesPerUpdate);
    if (EVP_DigestUpdate(state_->context, bytes.data(), piece) != 1) failed_ = true;
    bytes = bytes.subspan(piece);
  }
}

void Sha256::update(std::string_view bytes) {
  update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Result<Sha256Digest> Sha256::finish() {
  if (failed_) return makeError(ErrorKind::Internal, "sha256");
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size()) {
    failed_ = true;
    return makeError(ErrorKind::Internal, "sha256 finish");
  }
  // Reusable: the next update starts a new hash.
  if (EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) failed_ = true;
  // A failed restart does not spoil this digest; it makes the next finish() fail.
  return digest;
}

Result<Sha256Digest> sha256Of(std::span<const std::uint8_t> bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.finish();
}

std::u16string digestHex(const Sha256Digest& digest) {
  std::u16string text;
  text.reserve(digest.size() * 2);
  appendHexBytes(text, digest);
  return text;
}

std::u16string sha256Hex(std::span<const std::uint8_t> bytes) {
  const auto digest = sha256Of(bytes);
  // A real digest always has 64 digits, so empty text can only mean failure.
  return digest ? digestHex(*digest) : std::u16string();
}

std::u16string sha256Tagged(std::u16string_view text) {
  const std::string utf8 = utf16ToUtf8(text);
  const auto digest = sha256Of(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
  if (!digest) return {};
  // Sixteen digits are the first 8 bytes of the digest, which makes the whole tag 23 characters
  // long.
  return u"sha256:" + digestHex(*digest).substr(0, kTaggedHexDigits);
}

}  // namespace qv
