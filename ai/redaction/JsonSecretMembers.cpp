#include "ai/redaction/JsonSecretMembers.h"

#include "core/json/JsonEscape.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr std::size_t kNoEnd = std::u16string_view::npos;
// Longer names are no field names of any rule.
constexpr std::size_t kMaxNameUnits = 130;

bool isJsonSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

std::size_t skipSpaces(std::u16string_view text, std::size_t at) {
  while (at < text.size() && isJsonSpace(text[at])) ++at;
  return at;
}

// Past the closing quote of the string whose opening quote is at `open`; none when the line or the text
// ends first, or past `limit` units.
std::size_t stringEnd(std::u16string_view text, std::size_t open, std::size_t limit) {
  for (std::size_t at = open + 1; at < text.size() && at - open <= limit; ++at) {
    const char16_t c = text[at];
    if (c == u'\\') {
      ++at;
    } else if (c == u'"') {
      return at + 1;
    } else if (c == u'\n' || c == u'\r') {
      return kNoEnd;
    }
  }
  return kNoEnd;
}

bool isBareEnd(char16_t c) {
  return isJsonSpace(c) || c == u',' || c == u'}' || c == u']' || c == u':';
}

std::size_t bareEnd(std::u16string_view text, std::size_t at) {
  while (at < text.size() && !isBareEnd(text[at])) ++at;
  return at;
}

bool isLiteralWord(std::u16string_view word) {
  return word == u"true" || word == u"false" || word == u"null";
}

void addScalar(std::vector<std::u16string>& scalars, std::u16string text) {
  if (!text.empty() && !isLiteralWord(text)) scalars.push_back(std::move(text));
}

// The end of an array or object opening at `open`, its scalars collected; a value the text cuts off runs
// to the text's end.
std::size_t nestedEnd(std::u16string_view text, std::size_t open, std::vector<std::u16string>& scalars) {
  std::size_t depth = 0;
  std::size_t at = open;
  while (at < text.size()) {
    const char16_t c = text[at];
    if (c == u'[' || c == u'{') {
      ++depth;
      ++at;
    } else if (c == u']' || c == u'}') {
      ++at;
      if (--depth == 0) return at;
    } else if (c == u'"') {
      const std::size_t end = stringEnd(text, at, text.size());
      if (end == kNoEnd) {
        addScalar(scalars, unescapeJsonBody(text.substr(at + 1)));
        return text.size();
      }
      addScalar(scalars, unescapeJsonBody(text.substr(at + 1, end - at - 2)));
      at = end;
    } else if (isBareEnd(c)) {
      ++at;
    } else {
      const std::size_t end = bareEnd(text, at);
      addScalar(scalars, std::u16string(text.substr(at, end - at)));
      at = end;
    }
  }
  return text.size();
}

// The value starting at `at`, or nothing (true, false, null, or no value at all).
std::optional<JsonSecretValue> valueAt(std::u16string_view text, std::size_t at) {
  JsonSecretValue value;
  const char16_t c = text[at];
  if (c == u'"') {
    std::size_t end = stringEnd(text, at, text.size());
    // A string the text cuts off is a secret up to the cut.
    const std::size_t bodyEnd = end == kNoEnd ? text.size() : end - 1;
    if (bodyEnd <= at + 1) return std::nullopt;
    value.begin = at + 1;
    value.end = bodyEnd;
    addScalar(value.scalars, unescapeJsonBody(text.substr(value.begin, value.end - value.begin)));
    return value;
  }
  value.begin = at;
  if (c == u'[' || c == u'{') {
    value.end = nestedEnd(text, at, value.scalars);
  } else {
    value.end = bareEnd(text, at);
    const std::u16string_view word = text.substr(at, value.end - at);
    if (word.empty() || isLiteralWord(word)) return std::nullopt;
    addScalar(value.scalars, std::u16string(word));
  }
  if (value.end <= value.begin) return std::nullopt;
  return value;
}

void collectInnerText(std::u16string_view body, std::vector<std::u16string>& inner) {
  if (body.find(u'\\') == kNoEnd) return;
  std::u16string text = unescapeJsonBody(body);
  if (text != body) inner.push_back(std::move(text));
}

}  // namespace

std::u16string unescapeJsonBody(std::u16string_view body) {
  std::u16string out;
  out.reserve(body.size());
  for (std::size_t at = 0; at < body.size(); ++at) {
    const char16_t c = body[at];
    if (c != u'\\' || at + 1 >= body.size()) {
      out.push_back(c);
      continue;
    }
    const char16_t next = body[at + 1];
    if (const std::optional<char16_t> value = json::shortEscapeValue(next)) {
      out.push_back(*value);
    } else if (const std::optional<char16_t> unit = next == u'u' && at + 6 <= body.size()
                                                        ? json::unicodeEscapeValue(body.substr(at + 2, 4))
                                                        : std::nullopt) {
      out.push_back(*unit);
      at += 5;
      continue;
    } else {
      // Not an escape JSON has: kept as written.
      out.push_back(c);
      out.push_back(next);
    }
    ++at;
  }
  return out;
}

JsonSecretScan scanJsonSecretMembers(std::u16string_view text, SecretNameTest isSecret, const void* context) {
  JsonSecretScan scan;
  // Every quote may open a name: a stray quote earlier on the line never hides the members after it.
  for (std::size_t open = text.find(u'"'); open != kNoEnd; open = text.find(u'"', open + 1)) {
    const std::size_t end = stringEnd(text, open, kMaxNameUnits);
    if (end == kNoEnd) continue;
    const std::size_t colon = skipSpaces(text, end);
    if (colon >= text.size() || text[colon] != u':') continue;
    const std::u16string name = unescapeJsonBody(text.substr(open + 1, end - open - 2));
    if (!isSecret(context, name)) continue;
    const std::size_t start = skipSpaces(text, colon + 1);
    if (start >= text.size()) continue;
    if (std::optional<JsonSecretValue> value = valueAt(text, start)) {
      value->name = name;
      scan.values.push_back(std::move(*value));
    }
  }
  // The strings in turn, for the texts held in them.
  for (std::size_t open = text.find(u'"'); open != kNoEnd;) {
    const std::size_t end = stringEnd(text, open, text.size());
    if (end == kNoEnd) {
      open = text.find(u'"', open + 1);
      continue;
    }
    collectInnerText(text.substr(open + 1, end - open - 2), scan.innerTexts);
    open = text.find(u'"', end);
  }
  return scan;
}

}  // namespace qv
