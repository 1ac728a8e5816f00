#pragma once
// The vector fast path shared by the byte decoders: most log text is ASCII, and a run of it is widened
// sixteen bytes at a time (sixty-four with AVX-512, where no offsets are asked for).

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>

#include "core/base/CpuFeatures.h"
#endif

namespace qv {

#if defined(__x86_64__)
namespace detail {

// widenAsciiRun without offsets, sixty-four bytes a step; the last step is read and written through a
// mask, so nothing past `size` is touched and no byte-by-byte tail is left.
__attribute__((target("avx512f,avx512bw"))) inline std::size_t widenAsciiRunAvx512(const std::uint8_t* bytes,
                                                                                   std::size_t size,
                                                                                   char16_t* out) {
  for (std::size_t i = 0; i < size; i += 64) {
    const std::size_t left = size - i;
    const __mmask64 inRun = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
    const __m512i v = _mm512_maskz_loadu_epi8(inRun, bytes + i);
    // Quadwords in the order 0 4 1 5 2 6 3 7: each lane's low half then widens to the first 32 bytes,
    // its high half to the last 32 (the unpacks work lane by lane).
    const __m512i paired = _mm512_maskz_permutexvar_epi64(0xFF, _mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0), v);
    const __m512i zero = _mm512_setzero_si512();
    _mm512_mask_storeu_epi16(out + i, static_cast<__mmask32>(inRun), _mm512_unpacklo_epi8(paired, zero));
    _mm512_mask_storeu_epi16(out + i + 32, static_cast<__mmask32>(inRun >> 32),
                             _mm512_unpackhi_epi8(paired, zero));
    if (const __mmask64 high = _mm512_movepi8_mask(v) & inRun; high != 0)
      return i + static_cast<std::size_t>(__builtin_ctzll(high));
  }
  return size;
}

}  // namespace detail
#endif

// Widens the ASCII bytes at the start of [bytes, bytes + size) into `out` and, when `offsets` is given,
// writes `firstOffset` + k for the k-th of them; gives how many bytes that was. Both outputs must have
// room for `size` entries: whole blocks of sixteen are written even when the run ends inside one, and the
// caller's next entries overwrite the excess.
inline std::size_t widenAsciiRun(const std::uint8_t* bytes, std::size_t size, char16_t* out,
                                 std::uint32_t* offsets, std::uint32_t firstOffset) {
#if defined(__x86_64__)
  if (offsets == nullptr && size >= 32 && vectorLevel() == VectorLevel::Avx512)
    return detail::widenAsciiRunAvx512(bytes, size, out);
#endif
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i steps = _mm_set_epi32(3, 2, 1, 0);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    if (offsets) {
      const __m128i first = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(firstOffset + i)), steps);
      for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets + i + 4 * k),
                         _mm_add_epi32(first, _mm_set1_epi32(4 * k)));
      }
    }
    const int high = _mm_movemask_epi8(v);
    if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
#endif
  for (; i < size && bytes[i] < 0x80; ++i) {
    out[i] = bytes[i];
    if (offsets) offsets[i] = firstOffset + static_cast<std::uint32_t>(i);
  }
  return i;
}

// How many bytes at the start of [bytes, bytes + size) are ASCII, sixty-four at a time while no high bit
// shows (the encoding test of every probed file's samples), then sixteen.
inline std::size_t asciiRunLength(const std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto at = [bytes](std::size_t k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
  };
  for (; i + 64 <= size; i += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(at(i), at(i + 16)), _mm_or_si128(at(i + 32), at(i + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; i + 16 <= size; i += 16) {
    const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
    if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
#endif
  while (i < size && bytes[i] < 0x80) ++i;
  return i;
}

// Narrows the ASCII units at the start of [units, units + size) into `out`, which has room for `size`
// bytes; gives how many units that was. Whole blocks of sixteen are written even when the run ends inside
// one, and the caller's next bytes overwrite the excess.
inline std::size_t narrowAsciiRun(const char16_t* units, std::size_t size, char* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 16 <= size; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    // Units of 0x80 and above have a bit of 0xFF80 set; packing saturates them, so they are never taken.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    const __m128i wide = _mm_or_si128(_mm_and_si128(a, high), _mm_and_si128(b, high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) != 0xFFFF) break;
  }
#endif
  for (; i < size && units[i] < 0x80; ++i) out[i] = static_cast<char>(units[i]);
  return i;
}

}  // namespace qv
