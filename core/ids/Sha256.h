#pragma once
// SHA-256 digests and their hex texts.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

using Sha256Digest = std::array<std::uint8_t, 32>;

// An incremental hash, reusable after finish(). Once a step fails it stays failed and finish() reports
// it.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  Result<Sha256Digest> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool failed_ = false;
};

Result<Sha256Digest> sha256Of(std::span<const std::uint8_t> bytes);
// 64 lower-case hex digits; empty when hashing failed.
std::u16string sha256Hex(std::span<const std::uint8_t> bytes);
std::u16string digestHex(const Sha256Digest& digest);
// "sha256:" and the first 16 hex digits of the digest of the text's UTF-8 form: a short fingerprint of a
// definition. Empty when hashing failed.
std::u16string sha256Tagged(std::u16string_view text);

}  // namespace qv
