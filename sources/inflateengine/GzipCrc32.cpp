#include "sources/inflateengine/GzipCrc32.h"

#include <immintrin.h>
#include <isa-l/crc.h>

#include "core/base/CpuFeatures.h"

namespace qv {

namespace {

// Below this many bytes the folds cost more than they spare.
constexpr std::size_t kFoldMin = 256;
constexpr std::size_t kFoldStep = 128;

// x^(1024+32) and x^(1024-32) modulo the polynomial, bit-reflected: multiplied into the low and the high
// half of a 128-bit lane, they carry it 128 bytes on.
constexpr long long kFold1024Low = 0x1e88ef372;
constexpr long long kFold1024High = 0x14a7fe880;
// The same for 16 bytes.
constexpr long long kFold128Low = 0x1751997d0;
constexpr long long kFold128High = 0x0ccaa009e;

bool canFoldWide() {
  static const bool can = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
                          __builtin_cpu_supports("vpclmulqdq");
  return can;
}

__attribute__((target("avx2,pclmul,vpclmulqdq"))) __m256i foldOn(__m256i lanes, __m256i by, __m256i next) {
  const __m256i low = _mm256_clmulepi64_epi128(lanes, by, 0x00);
  const __m256i high = _mm256_clmulepi64_epi128(lanes, by, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(low, high), next);
}

// Eight 128-bit lanes folded 128 bytes at a time, two to a register, then into one lane, whose sixteen
// bytes have the CRC of everything folded into it; the bytes after the last whole step come after them.
// ISA-L's own folds are as wide where the processor has AVX-512; without it they take one lane a
// multiply, and half as many bytes a cycle.
__attribute__((target("avx2,pclmul,vpclmulqdq"))) std::uint32_t foldedCrc32(std::uint32_t crc,
                                                                            const std::uint8_t* bytes,
                                                                            std::size_t count) {
  const __m256i by1024 = _mm256_set_epi64x(kFold1024High, kFold1024Low, kFold1024High, kFold1024Low);
  __m256i lanes[4];
  for (int i = 0; i < 4; ++i) lanes[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * i));
  // The running value (not inverted: the CRC is taken of the message with it XORed over its start).
  lanes[0] = _mm256_xor_si256(lanes[0], _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(~crc)));
  std::size_t at = kFoldStep;
  for (; at + kFoldStep <= count; at += kFoldStep) {
    for (int i = 0; i < 4; ++i) {
      lanes[i] =
          foldOn(lanes[i], by1024, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32 * i)));
    }
  }
  const __m128i by128 = _mm_set_epi64x(kFold128High, kFold128Low);
  __m128i folded = _mm256_castsi256_si128(lanes[0]);
  for (int i = 1; i < 8; ++i) {
    const __m128i lane =
        i % 2 == 1 ? _mm256_extracti128_si256(lanes[i / 2], 1) : _mm256_castsi256_si128(lanes[i / 2]);
    const __m128i low = _mm_clmulepi64_si128(folded, by128, 0x00);
    const __m128i high = _mm_clmulepi64_si128(folded, by128, 0x11);
    folded = _mm_xor_si128(_mm_xor_si128(low, high), lane);
  }
  alignas(16) std::uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), folded);
  // The CRC of the sixteen bytes from a zero register (ISA-L inverts the value it is given, and its
  // result), then of the bytes after the last step.
  const std::uint32_t folded16 = crc32_gzip_refl(~0u, rest, sizeof(rest));
  return count == at ? folded16 : crc32_gzip_refl(folded16, bytes + at, count - at);
}

}  // namespace

std::uint32_t gzipCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return crc;
  // With AVX-512 ISA-L folds as wide itself.
  if (bytes.size() >= kFoldMin && vectorLevel() == VectorLevel::Avx2 && canFoldWide()) {
    return foldedCrc32(crc, bytes.data(), bytes.size());
  }
  return crc32_gzip_refl(crc, bytes.data(), bytes.size());
}

}  // namespace qv
