#include "sources/text/CodePageConverter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <numeric>
#include <unordered_map>

#include "core/text/utf/AsciiRun.h"

namespace qv {

namespace {

// One conversion call never takes more than this, as int32 offsets must stay meaningful.
constexpr std::size_t kMaxConvertBytes = 1073741823;

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

struct CodePageConverter {
  std::unique_ptr<UConverter, ConverterClose> converter;
  bool multiByte = false;
  std::array<bool, 256> leadBytes{};
  // A code page of one byte per character is decoded through this table instead of ICU: the converter
  // is stateless then, so each byte's unit is what the converter gives for that byte alone.
  bool byTable = false;
  bool asciiAsIs = false;  // bytes below 0x80 stand for themselves
  std::array<char16_t, 256> units{};
};

// ICU writes U+001A for some code pages by default; the text should show U+FFFD for every bad byte.
void U_CALLCONV substituteReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                      UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;
  static const UChar kReplacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

UConverter* openConverter(std::uint32_t codePage) {
  static constexpr const char* kPatterns[] = {"windows-%u", "ibm-%u", "cp%u"};
  for (const char* pattern : kPatterns) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, codePage);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_SUCCESS(status) && converter) return converter;
    if (converter) ucnv_close(converter);
  }
  return nullptr;
}

// The table stays unused when some byte gives other than one unit (a supplementary character).
void fillByteTable(CodePageConverter& entry) {
  UConverter* converter = entry.converter.get();
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const char* source = &byte;
    UChar units[4];
    UChar* target = units;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    ucnv_toUnicode(converter, &target, units + 4, &source, source + 1, nullptr, true, &status);
    if (U_FAILURE(status) || target - units != 1) return;
    entry.units[b] = units[0];
  }
  ucnv_resetToUnicode(converter);
  entry.byTable = true;
  entry.asciiAsIs = true;
  for (int b = 0; b < 0x80; ++b) entry.asciiAsIs = entry.asciiAsIs && entry.units[b] == b;
}

void decodeByTable(const CodePageConverter& entry, std::span<const std::uint8_t> bytes, std::u16string& text,
                   std::vector<std::uint32_t>* offsets) {
  constexpr std::size_t kBlock = 16;
  const std::size_t n = bytes.size();
  const std::size_t base = text.size();
  text.resize(base + n);
  char16_t* out = text.data() + base;
  std::size_t i = 0;
  // Whole blocks, so that the short ASCII runs between words of other text cost no extra call.
  for (; i + kBlock <= n; i += kBlock) {
    std::size_t k = entry.asciiAsIs ? widenAsciiRun(bytes.data() + i, kBlock, out + i, nullptr, 0) : 0;
    for (; k < kBlock; ++k) out[i + k] = entry.units[bytes[i + k]];
  }
  for (; i < n; ++i) out[i] = entry.units[bytes[i]];
  if (offsets) {
    const std::size_t first = offsets->size();
    offsets->resize(first + n);
    std::iota(offsets->begin() + static_cast<std::ptrdiff_t>(first), offsets->end(), 0u);
  }
}

// Null when ICU knows no converter for the code page (remembered, so that it is asked once).
CodePageConverter* converterFor(std::uint32_t codePage) {
  thread_local std::unordered_map<std::uint32_t, std::unique_ptr<CodePageConverter>> converters;
  auto [it, inserted] = converters.try_emplace(codePage);
  if (!inserted) return it->second.get();
  UConverter* raw = openConverter(codePage);
  if (!raw) return nullptr;
  auto entry = std::make_unique<CodePageConverter>();
  entry->converter.reset(raw);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(raw, substituteReplacement, nullptr, nullptr, nullptr, &status);
  entry->multiByte = ucnv_getMaxCharSize(raw) > 1;
  if (entry->multiByte) {
    UBool starters[256] = {};
    status = U_ZERO_ERROR;
    ucnv_getStarters(raw, starters, &status);
    if (U_SUCCESS(status)) {
      for (int b = 0; b < 256; ++b) entry->leadBytes[b] = starters[b];
    }
  } else {
    fillByteTable(*entry);
  }
  it->second = std::move(entry);
  return it->second.get();
}

}  // namespace

bool decodeCodePage(std::uint32_t codePage, std::span<const std::uint8_t> bytes, std::u16string& text,
                    std::vector<std::uint32_t>* offsets) {
  CodePageConverter* entry = converterFor(codePage);
  if (!entry) return false;
  if (entry->byTable) {
    decodeByTable(*entry, bytes, text, offsets);
    return true;
  }
  UConverter* converter = entry->converter.get();
  ucnv_resetToUnicode(converter);

  const std::size_t startSize = text.size();
  const std::size_t startOffsets = offsets ? offsets->size() : 0;
  // No code page gives more than two units per byte, plus what a flush may add.
  text.resize(startSize + bytes.size() * 2 + 4);
  std::vector<int32_t> chunkOffsets(offsets ? std::min(bytes.size(), kMaxConvertBytes) * 2 + 4 : 0);

  UChar* target = reinterpret_cast<UChar*>(text.data() + startSize);
  UChar* const targetEnd = reinterpret_cast<UChar*>(text.data() + text.size());
  std::size_t done = 0;
  while (true) {
    const std::size_t chunk = std::min(bytes.size() - done, kMaxConvertBytes);
    const bool last = done + chunk == bytes.size();
    const char* source = reinterpret_cast<const char*>(bytes.data() + done);
    UChar* const chunkTarget = target;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, targetEnd, &source, source + chunk,
                   offsets ? chunkOffsets.data() : nullptr, last, &status);
    if (U_FAILURE(status)) {
      // Nothing appended: the text stays whole rather than half-converted.
      text.resize(startSize);
      if (offsets) offsets->resize(startOffsets);
      return true;
    }
    if (offsets) {
      for (std::ptrdiff_t i = 0; i < target - chunkTarget; ++i) {
        // -1 marks a character begun in the previous chunk; it belongs with the unit before.
        const int32_t offset = chunkOffsets[i];
        offsets->push_back(offset >= 0                      ? static_cast<std::uint32_t>(offset + done)
                           : offsets->size() > startOffsets ? offsets->back()
                                                            : 0);
      }
    }
    done += chunk;
    if (last) break;
  }
  text.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(text.data())));
  return true;
}

std::optional<std::vector<std::uint8_t>> encodeCodePageExactly(std::uint32_t codePage,
                                                               std::u16string_view text) {
  CodePageConverter* entry = converterFor(codePage);
  if (!entry || text.size() > kMaxConvertBytes) return std::nullopt;
  UConverter* converter = entry->converter.get();
  UErrorCode status = U_ZERO_ERROR;
  // Stop at the first character without a mapping; fallbacks (best fits) stay off.
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFallback(converter, false);
  ucnv_resetFromUnicode(converter);
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter))));
  status = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(
      converter, reinterpret_cast<char*>(bytes.data()), static_cast<int32_t>(bytes.size()),
      reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
  ucnv_resetFromUnicode(converter);
  if (U_FAILURE(status) || length <= 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(length));
  return bytes;
}

bool isMultiByteCodePage(std::uint32_t codePage) {
  const CodePageConverter* entry = converterFor(codePage);
  return entry && entry->multiByte;
}

bool isLeadByte(std::uint32_t codePage, std::uint8_t byte) {
  const CodePageConverter* entry = converterFor(codePage);
  return entry && entry->leadBytes[byte];
}

}  // namespace qv
