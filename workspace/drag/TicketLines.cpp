/*
 * Splits a ticket's text into key and value pairs, then checks and converts the values.
 * parseTicketLines handles the shape of the lines and refuses repeated keys; exactTicketValues
 * relies on that when it matches the pairs against a caller's key list, and the last two functions
 * test single values. A failure gives an error text, false or an empty optional, never a partial
 * result.
 */
#include "workspace/drag/TicketLines.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"

namespace qv {
namespace {

constexpr std::size_t kMaxTicketPairs = 16;

bool hasControl(std::u16string_view line) {
  for (const char16_t c : line)
    if (c < 32) return true;
  return false;
}

}  // namespace

TicketLines parseTicketLines(std::u16string_view header, std::u16string_view text) {
  TicketLines lines;
  // The length test runs first so that the character after the header exists; requiring a line
  // feed there keeps a header ending in "12" from passing as one ending in "1".
  if (text.size() <= header.size() || text.substr(0, header.size()) != header ||
      text[header.size()] != u'\n') {
    lines.error = u"not a Varnek drag of this version";
    return lines;
  }
  std::u16string_view rest = text.substr(header.size() + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find(u'\n');
    if (end == std::u16string_view::npos) {
      lines.error = u"a line without its end";
      break;
    }
    const std::u16string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    // The first blank splits the line, so "caption my app.log" keeps "my app.log" whole, and
    // "caption " gives an empty value.
    const std::size_t blank = line.find(u' ');
    if (blank == 0 || blank == std::u16string_view::npos || hasControl(line)) {
      lines.error = u"a malformed line";
      break;
    }
    std::u16string key(line.substr(0, blank));
    bool seen = false;
    for (const auto& pair : lines.pairs) seen = seen || pair.first == key;
    if (seen) {
      lines.error = format(u"\"{}\" appears twice", key);
      break;
    }
    if (lines.pairs.size() == kMaxTicketPairs) {
      lines.error = u"too many lines";
      break;
    }
    lines.pairs.emplace_back(std::move(key), std::u16string(line.substr(blank + 1)));
  }
  if (!lines.error.empty()) lines.pairs.clear();
  return lines;
}

}  // namespace qv

namespace qv {

std::optional<std::vector<std::u16string>> exactTicketValues(const TicketLines& lines,
                                                             std::span<const std::u16string_view> keys) {
  // With distinct keys on both sides, equal counts mean that finding all the wanted keys also
  // rules out an extra one.
  if (lines.pairs.size() != keys.size()) return std::nullopt;
  std::vector<std::u16string> values(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto found = std::find_if(lines.pairs.begin(), lines.pairs.end(),
                                    [&](const auto& pair) { return pair.first == keys[i]; });
    if (found == lines.pairs.end()) return std::nullopt;
    values[i] = found->second;
  }
  return values;
}

bool isTicketId(std::u16string_view text) {
  if (text.size() != 32) return false;
  for (const char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

std::optional<std::uint64_t> ticketNumber(std::u16string_view text, std::uint64_t max) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits.
  if (text.empty() || text.size() > 20) return std::nullopt;
  const auto value = parseDecimalU64(text);
  if (!value || *value == 0 || *value > max) return std::nullopt;
  return value;
}

}  // namespace qv
