#include "ai/redaction/DecodedText.h"

#include <array>
#include <optional>

#include "core/json/JsonEscape.h"
#include "core/text/find/CharClass.h"
#include "core/text/find/UnitSearch.h"

namespace qv {

namespace {

constexpr int kMaxLayers = 3;
// What opens an escape of any layer: a percent code, an entity, a backslash.
constexpr std::array<char16_t, 3> kEscapeUnits = {u'%', u'&', u'\\'};

struct Entity {
  std::u16string_view name;
  char16_t unit;
};
constexpr Entity kEntities[] = {{u"quot;", u'"'},  {u"amp;", u'&'},   {u"lt;", u'<'},
                                {u"gt;", u'>'},    {u"apos;", u'\''}, {u"equals;", u'='},
                                {u"colon;", u':'}, {u"sol;", u'/'},   {u"nbsp;", u' '}};

int hexValue(std::u16string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return -1;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (!isHexDigit(text[at + i])) return -1;
    value = value * 16 + hexDigitValue(text[at + i]);
  }
  return value;
}

// A numeric character reference after "&#": its unit and length up to the ';', or none.
bool numericEntity(std::u16string_view text, std::size_t at, char16_t& unit, std::size_t& length) {
  std::size_t i = at + 2;
  const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
  if (hex) ++i;
  std::uint32_t value = 0;
  const std::size_t digits = i;
  while (i < text.size() && i - digits < 7 && (hex ? isHexDigit(text[i]) : isAsciiDigit(text[i]))) {
    value =
        value * (hex ? 16 : 10) + static_cast<std::uint32_t>(hex ? hexDigitValue(text[i]) : text[i] - u'0');
    ++i;
  }
  if (i == digits || i >= text.size() || text[i] != u';' || value == 0 || value > 0xFFFF) return false;
  unit = static_cast<char16_t>(value);
  length = i + 1 - at;
  return true;
}

// A JSON escape, or one of the escapes of script strings that JSON lacks (\' and \xHH).
bool backslashEscapeAt(std::u16string_view text, std::size_t at, char16_t& unit, std::size_t& length) {
  const char16_t letter = text[at + 1];
  std::optional<char16_t> value = json::shortEscapeValue(letter);
  length = 2;
  if (letter == u'\'') {
    value = letter;
  } else if (letter == u'u' && at + 6 <= text.size()) {
    value = json::unicodeEscapeValue(text.substr(at + 2, 4));
    length = 6;
  } else if (letter == u'x') {
    const int byte = hexValue(text, at + 2, 2);
    if (byte >= 0) value = static_cast<char16_t>(byte);
    length = 4;
  }
  if (!value) return false;
  unit = *value;
  return true;
}

// One layer: the unit each escape stands for, and how many units it took.
bool escapeAt(std::u16string_view text, std::size_t at, char16_t& unit, std::size_t& length) {
  const char16_t c = text[at];
  if (c == u'%') {
    const int value = hexValue(text, at + 1, 2);
    // Bytes above ASCII are pieces of UTF-8 sequences: left as they stand.
    if (value == 0 || value >= 0x80) return false;
    unit = static_cast<char16_t>(value);
    length = 3;
    return true;
  }
  if (c == u'&') {
    if (at + 1 < text.size() && text[at + 1] == u'#') return numericEntity(text, at, unit, length);
    const std::u16string_view rest = text.substr(at + 1);
    for (const Entity& entity : kEntities) {
      if (rest.size() >= entity.name.size()) {
        bool same = true;
        for (std::size_t i = 0; i < entity.name.size() && same; ++i)
          same = lowerAsciiUnit(rest[i]) == entity.name[i];
        if (same) {
          unit = entity.unit;
          length = entity.name.size() + 1;
          return true;
        }
      }
    }
    return false;
  }
  if (c == u'\\' && at + 1 < text.size()) return backslashEscapeAt(text, at, unit, length);
  return false;
}

bool decodeLayer(std::u16string_view text, std::u16string& out, std::vector<std::size_t>& origin) {
  out.clear();
  origin.clear();
  out.reserve(text.size());
  origin.reserve(text.size() + 1);
  bool any = false;
  for (std::size_t at = 0; at < text.size();) {
    char16_t unit = 0;
    std::size_t length = 0;
    origin.push_back(at);
    if (escapeAt(text, at, unit, length)) {
      out.push_back(unit);
      at += length;
      any = true;
    } else {
      out.push_back(text[at]);
      ++at;
    }
  }
  origin.push_back(text.size());
  return any;
}

}  // namespace

std::size_t DecodedText::toTextEnd(std::size_t end) const {
  // The end of the last unit taken: where the unit after it starts.
  return origin[end];
}

DecodedText decodeEscapes(std::u16string_view text) {
  DecodedText decoded;
  // Most texts hold no escape: they are not copied, and are looked over eight units at a time.
  if (firstOfUnits(text, 0, kEscapeUnits) == text.size()) return decoded;
  std::u16string current(text);
  std::vector<std::size_t> map;  // current unit -> text position
  std::u16string next;
  std::vector<std::size_t> layer;
  for (int round = 0; round < kMaxLayers; ++round) {
    if (firstOfUnits(current, 0, kEscapeUnits) == current.size()) break;
    if (!decodeLayer(current, next, layer)) break;
    if (map.empty()) {
      map = layer;
    } else {
      for (std::size_t& at : layer) at = map[at];
      map = layer;
    }
    current.swap(next);
  }
  if (map.empty()) return decoded;
  decoded.text = std::move(current);
  decoded.origin = std::move(map);
  return decoded;
}

}  // namespace qv
