#include "jobs/export/ExportBlock.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace qv {
namespace {

bool isHighSurrogateUnit(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogateUnit(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool eightAscii(const char16_t* p) {
  constexpr std::uint64_t kHighBits = 0xFF80FF80FF80FF80ull;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::memcpy(&first, p, sizeof first);
  std::memcpy(&second, p + 4, sizeof second);
  return ((first | second) & kHighBits) == 0;
}

void putEightAscii(char* out, const char16_t* p) {
  for (int k = 0; k < 8; ++k) out[k] = static_cast<char>(p[k]);
}

char* putUtf8(char* out, const char16_t* p, const char16_t* end) {
  const char16_t* const begin = p;
  while (p != end) {
    // Log text is mostly ASCII: eight units at a time while no unit needs more than one byte.
    while (end - p >= 8 && eightAscii(p)) {
      putEightAscii(out, p);
      out += 8;
      p += 8;
    }
    // An ASCII tail after ASCII units goes as the last eight units again: the bytes written over are
    // the same ones.
    const std::ptrdiff_t tail = end - p;
    if (tail > 0 && tail < 8 && p - begin >= 8 - tail && eightAscii(end - 8)) {
      putEightAscii(out - (8 - tail), end - 8);
      return out + tail;
    }
    if (p == end) break;
    const char16_t unit = *p++;
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
    } else if (unit < 0x800) {
      *out++ = static_cast<char>(0xC0 | (unit >> 6));
      *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    } else if (isHighSurrogateUnit(unit) && p != end && isLowSurrogateUnit(*p)) {
      const char32_t code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
      *out++ = static_cast<char>(0xF0 | (code >> 18));
      *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      const char16_t code = isHighSurrogateUnit(unit) || isLowSurrogateUnit(unit) ? 0xFFFD : unit;
      *out++ = static_cast<char>(0xE0 | (code >> 12));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

char* putUtf16Le(char* out, const char16_t* p, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, p, count * 2);
    return out + count * 2;
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      *out++ = static_cast<char>(p[i] & 0xFF);
      *out++ = static_cast<char>(p[i] >> 8);
    }
    return out;
  }
}

}  // namespace

ExportBlock::ExportBlock(bool utf16, std::size_t capacity) : storage_(capacity, '\0'), utf16_(utf16) {}

void ExportBlock::grow(std::size_t bytes) {
  storage_.resize(std::max(storage_.size() * 2, used_ + bytes));
}

void ExportBlock::putAscii(std::string_view text) {
  if (text.empty()) return;
  char* out = storage_.data() + used_;
  if (!utf16_) {
    std::memcpy(out, text.data(), text.size());
    used_ += text.size();
    return;
  }
  for (const char c : text) {
    *out++ = c;
    *out++ = '\0';
  }
  used_ += text.size() * 2;
}

void ExportBlock::putBytes(std::string_view bytes) {
  if (bytes.empty()) return;  // an empty view may hold no pointer, which memcpy must not get
  std::memcpy(storage_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void ExportBlock::putText(std::u16string_view text) {
  if (text.empty()) return;
  char* const start = storage_.data() + used_;
  char* const end = utf16_ ? putUtf16Le(start, text.data(), text.size())
                           : putUtf8(start, text.data(), text.data() + text.size());
  used_ += static_cast<std::size_t>(end - start);
}

}  // namespace qv
