/*
 * Finds the id of a message the parser gave up on by walking the top-level members in order and
 * stepping over values until a key reads "id". Scanner keeps one position that only moves forward,
 * and hands just short keys and the id itself to parseJson, so escapes and number syntax are
 * judged by the same parser. The scan stops at the id, so broken text after it does not matter.
 * requestIdJson turns a scanned or a parsed id into reply text.
 */
#include "mcp/server/RequestIdScan.h"

#include "core/json/JsonEscape.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {

namespace {

constexpr JsonLimits kTokenLimits{1'048'576, 1, 1};
constexpr std::size_t kLongestIdKey = 14;

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::optional<JsonNode> id() {
    skipBlanks();
    if (!take('{')) return std::nullopt;
    for (;;) {
      skipBlanks();
      const std::size_t keyStart = at_;
      if (!skipString()) return std::nullopt;
      // "id" spelled with every escape takes 14 bytes: a longer key is another member.
      const bool mayBeId = at_ - keyStart <= kLongestIdKey;
      const std::optional<JsonNode> key = mayBeId ? token(keyStart) : std::nullopt;
      skipBlanks();
      // A short key the parser refuses ends the scan, because it cannot be ruled out as the id; a
      // long one is passed over unparsed.
      if ((mayBeId && !key) || !take(':')) return std::nullopt;
      skipBlanks();
      if (key && key->text == u"id") return idValue();
      if (!skipValue()) return std::nullopt;
      skipBlanks();
      // After the last member a '}' stands here instead, so an object without an id also ends in
      // none.
      if (!take(',')) return std::nullopt;
    }
  }

 private:
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  void skipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  bool skipString() {
    if (!take('"')) return false;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '\\') {
        // Steps over the escaped character, so the inner quote of "a\"b" does not end the string.
        // After a final backslash at_ lies one past the end, which the bounds checks allow for.
        ++at_;
      } else if (c == '"') {
        return true;
      }
    }
    return false;
  }

  // A scalar runs to the next delimiter; containers are skipped by counting their brackets.
  bool skipValue() {
    if (at_ >= text_.size()) return false;
    const char first = text_[at_];
    if (first == '"') return skipString();
    if (first != '{' && first != '[') {
      const std::size_t start = at_;
      while (at_ < text_.size() && std::string_view(",}] \t\r\n").find(text_[at_]) == std::string_view::npos)
        ++at_;
      return at_ > start;
    }
    std::size_t depth = 0;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // Strings are stepped over whole so that brackets inside them are not counted: in ["]"] only
      // the last byte brings depth from 1 back to 0.
      if (c == '"') {
        if (!skipString()) return false;
        continue;
      }
      ++at_;
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return true;
    }
    return false;
  }

  std::optional<JsonNode> idValue() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '"') {
      if (!skipString()) return std::nullopt;
    } else {
      // Merely collects bytes a number can consist of and leaves the verdict to token. For true or
      // null nothing is collected, and the result is none.
      while (at_ < text_.size() &&
             std::string_view("-+.eE0123456789").find(text_[at_]) != std::string_view::npos)
        ++at_;
    }
    std::optional<JsonNode> value = token(start);
    if (!value || (value->kind != JsonKind::String && value->kind != JsonKind::Number)) return std::nullopt;
    return value;
  }

  // The text from `start` to here as one JSON value, by the parser itself.
  std::optional<JsonNode> token(std::size_t start) const {
    if (at_ <= start) return std::nullopt;
    JsonParseResult parsed = parseJson(utf8ToUtf16(text_.substr(start, at_ - start)), kTokenLimits);
    if (!parsed.node) return std::nullopt;
    return std::move(*parsed.node);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<JsonNode> scanRequestId(std::string_view message) {
  return Scanner(message).id();
}

std::string requestIdJson(const JsonNode* id) {
  if (id && id->kind == JsonKind::String) {
    std::string json;
    appendJsonString(json, std::u16string_view(id->text));
    return json;
  }
  if (id && id->kind == JsonKind::Number) return utf16ToUtf8(id->text);
  return "null";
}

std::string scannedRequestIdJson(std::string_view message) {
  const std::optional<JsonNode> id = scanRequestId(message);
  return requestIdJson(id ? &*id : nullptr);
}

}  // namespace qv::mcp
