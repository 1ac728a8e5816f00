#pragma once
// Shape tests on sample lines: the learnt head order of an application log, the IIS default W3C layout
// (a log without "#Fields:"), token tests and the token steps of the bracketed application-log head.
// Pure functions; nothing here allocates except learnAppLogLayout's small tally.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qv {

inline constexpr std::size_t kAppLogLayoutTokens = 6;

// Kinds of head tokens: what a token looks like.
enum class AppLogTokenKind : std::uint8_t {
  Timestamp = 0,
  Level = 1,
  Component = 2,  // a dotted name
  Bracketed = 3,  // any other short bracketed name
};

// Slots: what a token is read as.
enum class AppLogSlot : std::uint8_t {
  Timestamp = 0,
  Level = 1,
  Component = 2,
  Thread = 3,
  Context = 4,
};

// The learnt head order of an application log; count 0 = no learnt order (the default reading applies).
struct AppLogLayout {
  std::array<AppLogTokenKind, kAppLogLayoutTokens> tokenKinds{};
  std::array<AppLogSlot, kAppLogLayoutTokens> tokenRoles{};
  std::uint8_t count = 0;
  std::uint16_t support = 0;  // sample lines that agree, capped at 65,535

  friend bool operator==(const AppLogLayout&, const AppLogLayout&) = default;
};

AppLogLayout learnAppLogLayout(std::span<const std::u16string_view> lines);

// The 20 level words of heads, ignoring case.
bool isLevelWord(std::u16string_view text);

// hh:mm:ss, optionally followed by "." and a fraction.
bool isTimeOfDayToken(std::u16string_view token);
// Three digits, the first 1 to 5.
bool isHttpStatusToken(std::u16string_view token);
// Dotted IPv4 shape (parts of 1 to 3 digits, values unchecked) or an IPv6 shape.
bool isIpAddressToken(std::u16string_view token);

inline constexpr std::size_t kMaxSpaceTokens = 48;

// Cuts `line` at single spaces into `tokens`. False on a double quote or a tab, an empty token (two spaces
// in a row, a leading or trailing space) and more than 48 tokens; `count` holds the tokens stored.
bool splitAtSpaces(std::u16string_view line, std::array<std::u16string_view, kMaxSpaceTokens>& tokens,
                   std::size_t& count);

// A W3C request line in the IIS default field order: date, time, addresses, method and URI, status,
// substatus and win32 status.
bool looksLikeIisDefaultLine(std::u16string_view line);
// 15 for a line of the IIS default layout with cs(Referer), 14 without it, 0 for any other line: the
// W3C line test, then each token in its place (date, time, server address, method, URI, ..., port,
// ..., client address, ..., status and three counts).
int iisDefaultLayoutColumns(std::u16string_view line);
// Lines of that layout; `considered` is set to the lines that do not start with "#".
std::size_t countIisDefaultLines(std::span<const std::u16string_view> lines, std::size_t& considered);

struct BracketToken {
  std::u16string_view inner;  // without leading and trailing spaces
  std::size_t close = 0;      // position of the "]"
};

// A "[...]" token at `pos` whose "]" comes within maximum + 1 units, with no "[" before it.
std::optional<BracketToken> readBracketToken(std::u16string_view line, std::size_t pos, std::size_t maximum);
// Past spaces and tabs.
std::size_t skipBlanks(std::u16string_view line, std::size_t pos);
// Not empty, at most `maximum` units and without white space.
bool isCompactToken(std::u16string_view line, std::size_t start, std::size_t end, std::size_t maximum);

// A whole number whose digits may be grouped by thousands with a space, U+00A0 or U+202F ("1 234 567").
std::optional<std::uint64_t> parseGroupedInteger(std::u16string_view text);

}  // namespace qv
