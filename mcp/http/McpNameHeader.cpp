/*
 * Turns the header value into a tool name: a wrapped value goes through a strict Base64 decoder,
 * while other values pass unchanged if every character is printable ASCII.
 */
#include "mcp/http/McpNameHeader.h"

namespace qv::mcp {
namespace {

int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::optional<std::string> decodeStandardBase64(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // One digit over a multiple of four carries only 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const int digit = base64Digit(c);
    if (digit < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(digit);
    count += 6;
    // "TWE=" runs as 6, 12, 18 bits: "M" comes out at 12, "a" at the third digit, and the 2 bits
    // left must be zero.
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;  // non-zero leftover bits
  return out;
}

}  // namespace

std::optional<std::string> decodeMcpName(std::string_view value) {
  constexpr std::string_view kOpen = "=?base64?";
  constexpr std::string_view kClose = "?=";
  // More than 10 means the 9 and 2 marker characters cannot overlap, as they would in
  // "=?base64?=".
  if (value.size() > 10 && value.substr(0, kOpen.size()) == kOpen &&
      value.substr(value.size() - kClose.size()) == kClose) {
    return decodeStandardBase64(value.substr(kOpen.size(), value.size() - kOpen.size() - kClose.size()));
  }
  for (char c : value) {
    if (c < 0x20 || c > 0x7E) return std::nullopt;
  }
  return std::string(value);
}

}  // namespace qv::mcp
