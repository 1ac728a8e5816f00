#pragma once
// How the bytes of a source are described, detected from samples and decoded into UTF-16 text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class EncodingKind : std::uint8_t { Utf8 = 0, Utf16Le = 1, Utf16Be = 2, CodePage = 3 };

struct TextEncoding {
  EncodingKind kind = EncodingKind::Utf8;
  std::uint32_t codePage = 0;  // the Windows code page number for EncodingKind::CodePage
  bool hasBom = false;         // readers start the data after the byte-order mark

  friend bool operator==(const TextEncoding&, const TextEncoding&) = default;
};

// The encoding a user or caller asks for.
enum class EncodingChoice : std::uint8_t {
  Auto = 0,
  Utf8 = 1,
  Utf16Le = 2,
  Utf16Be = 3,
  Ansi = 4,
  Oem = 5,
  Windows1250 = 6,
  Windows1252 = 7,
};

// The code pages that stand for the system's ANSI and OEM choices on this platform.
inline constexpr std::uint32_t kAnsiCodePage = 1252;
inline constexpr std::uint32_t kOemCodePage = 437;

// The first bytes of a file and bytes from its end (empty for a small file).
struct ByteSample {
  std::span<const std::uint8_t> headBytes;
  std::span<const std::uint8_t> tailBytes;
};

struct EncodingSample {
  TextEncoding encoding;
  std::u16string head;  // the decoded start of the file
  std::u16string tail;  // the decoded end from its first complete line on; empty without a tail sample
};

// 2 for UTF-16, 1 otherwise.
std::uint32_t codeUnitSize(const TextEncoding& encoding);
// Bytes of the byte-order mark that the data starts after (0 without one).
std::uint32_t bomLength(const TextEncoding& encoding);

EncodingSample detectEncoding(const ByteSample& sample, EncodingChoice choice);
// The same into `result`, whose texts are cleared and keep their memory: a reader that detects one source
// after another decodes each into the memory of the one before.
void detectEncoding(const ByteSample& sample, EncodingChoice choice, EncodingSample& result);
TextEncoding guessEncoding(std::span<const std::uint8_t> headBytes, std::span<const std::uint8_t> tailBytes,
                           std::uint32_t fallbackCodePage);

// Appends the decoded bytes to `text`; with `offsets`, also one entry per appended unit: the offset in
// `bytes` of the first byte of the character the unit came from. Undecodable bytes become U+FFFD.
void decodeLineBytes(const TextEncoding& encoding, std::span<const std::uint8_t> bytes, std::u16string& text,
                     std::vector<std::uint32_t>* offsets = nullptr);

std::u16string encodingDisplayName(const TextEncoding& encoding);

// How many bytes at the end form an incomplete character (0 to 3).
std::size_t incompleteTailLength(const TextEncoding& encoding, std::span<const std::uint8_t> bytes);

// Tabs expanded to multiples of `tabWidth`, and optionally SOH shown as "|". `positions` gets the output
// position of every input unit plus one entry for the end of each line.
void displayText(std::u16string_view text, std::uint32_t tabWidth, bool showSoh, std::u16string& out,
                 std::vector<std::uint32_t>& positions);

}  // namespace qv
