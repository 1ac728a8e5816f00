/*
 * Hashes bytes with SipHash under a 128-bit key made once per process. hashText brings UTF-16
 * units into little-endian byte order, hashBytes adds the process key, and sipHash13 feeds
 * eight-byte blocks to a SipState, which mixes them into its four words. The constants, the
 * rotations and the order of steps belong to the algorithm, so changing one of them gives another
 * hash function.
 */
#include "core/text/hash/TextHash.h"

#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <string>

#include "core/ids/Identifier.h"

namespace qv {

namespace {

constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ULL;
constexpr int kFallbackRotation = 35;

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  // The block goes into v3 before the round and into v0 after it; moving either step changes the
  // hashes.
  void absorb(std::uint64_t block) {
    v3 ^= block;
    round();
    v0 ^= block;
  }
};

// `count` must be at most 8, since a ninth byte would be shifted by the full 64 bits; 0 reads
// nothing and gives 0.
std::uint64_t loadLittleEndian(const std::uint8_t* p, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t{p[i]} << (8 * i);
  return value;
}

struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// Without the system generator the key is still different in every process; only unpredictability
// suffers, which costs hash maps speed under crafted input, never correctness.
HashKey makeHashKey() {
  std::array<std::uint8_t, 16> bytes{};
  if (systemRandomBytes(bytes))
    return HashKey{loadLittleEndian(bytes.data(), 8), loadLittleEndian(bytes.data() + 8, 8)};
  int local = 0;
  const auto counter =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  HashKey key;
  // The multiplier is odd, so distinct counter values stay distinct, and the process id separates
  // processes that read the same counter.
  key.k0 = (counter * kGoldenRatio) ^ static_cast<std::uint64_t>(getpid());
  key.k1 = std::rotr(key.k0, kFallbackRotation) ^ reinterpret_cast<std::uintptr_t>(&local);
  return key;
}

const HashKey& processHashKey() {
  static const HashKey key = makeHashKey();  // one-time guard: concurrent first uses wait
  return key;
}

}  // namespace

std::uint64_t sipHash13(const void* bytes, std::size_t length, std::uint64_t key0, std::uint64_t key1) {
  SipState s{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL, key0 ^ 0x6c7967656e657261ULL,
             key1 ^ 0x7465646279746573ULL};
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  const std::size_t whole = length - length % 8;
  for (std::size_t i = 0; i < whole; i += 8) s.absorb(loadLittleEndian(p + i, 8));
  // This block is absorbed even when no bytes are left over. Up to seven leftover bytes fill the
  // low 56 bits and the length modulo 256 the top byte: for a length of 10 it holds bytes 8 and 9,
  // with 10 on top.
  s.absorb((std::uint64_t{length & 0xFF} << 56) | loadLittleEndian(p + whole, length % 8));
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t hashBytes(const void* bytes, std::size_t length) {
  const HashKey& key = processHashKey();
  return sipHash13(bytes, length, key.k0, key.k1);
}

std::uint64_t hashText(std::u16string_view text) {
  if constexpr (std::endian::native == std::endian::little) {
    return hashBytes(text.data(), text.size() * sizeof(char16_t));
  } else {
    std::u16string swapped(text);
    for (char16_t& c : swapped) c = static_cast<char16_t>((c >> 8) | (c << 8));
    return hashBytes(swapped.data(), swapped.size() * sizeof(char16_t));
  }
}

}  // namespace qv
