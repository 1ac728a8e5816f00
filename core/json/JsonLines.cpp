/*
 * Parses one flat JSON object from UTF-8 text into an ordered map of scalar values and offers
 * typed lookups over that map. The reader makes a single forward pass: the object loop takes a
 * key, a colon and a value through the member reader, which hands on to the string, escape and
 * integer readers, and they all advance one shared position. Those helpers report a fault as a
 * plain false, and the object loop turns it into an error with its context. The lookups treat a
 * member of another kind as absent.
 */
#include "core/json/JsonLines.h"

#include <limits>

#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Decoder.h"

namespace qv {

namespace {

// Holds a view, so the text must outlive the reader, while the parsed keys and values are copies.
// pos_ never passes text_.size(); the substr calls and the subtraction in readHex4 depend on that.
class FlatReader {
 public:
  explicit FlatReader(std::string_view text) : text_(text) {}

  Result<FlatJsonObject> read(bool refuseDuplicateKeys);

 private:
  static Error failure(const char* context) { return makeError(ErrorKind::InvalidData, context); }
  // False at the end of the text too, so callers need no bounds check of their own.
  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  void skipBlanks() {
    while (pos_ < text_.size() && isJsonSpace(text_[pos_])) ++pos_;
  }
  bool onlyBlanksLeft() {
    skipBlanks();
    return pos_ == text_.size();
  }

  bool readMember(std::string& key, FlatJsonValue& value);
  bool readValue(FlatJsonValue& value);
  bool readString(std::string& out);
  bool readUnicodeEscape(std::string& out);
  bool readHex4(unsigned& unit);
  bool readInteger(std::int64_t& value);

  std::string_view text_;
  std::size_t pos_ = 0;
};

Result<FlatJsonObject> FlatReader::read(bool refuseDuplicateKeys) {
  skipBlanks();
  if (!at('{')) return failure("json: expected object");
  ++pos_;
  FlatJsonObject members;
  skipBlanks();
  if (at('}')) {
    ++pos_;
    if (!onlyBlanksLeft()) return failure("json: trailing data");
    return members;
  }
  for (;;) {
    std::string key;
    FlatJsonValue value;
    if (!readMember(key, value)) return failure("json: malformed member");
    if (auto found = members.find(key); found != members.end()) {
      if (refuseDuplicateKeys) return failure("json: duplicate key");
      // The whole value is replaced, kind included: {"a":1,"a":"x"} ends with the text "x".
      found->second = std::move(value);
    } else {
      members.emplace(std::move(key), std::move(value));
    }
    skipBlanks();
    if (at(',')) {
      ++pos_;
      // The next round insists on a key, so {"a":1,} fails as a malformed member.
      continue;
    }
    if (!at('}')) return failure("json: expected , or }");
    ++pos_;
    if (!onlyBlanksLeft()) return failure("json: trailing data");
    return members;
  }
}

bool FlatReader::readMember(std::string& key, FlatJsonValue& value) {
  skipBlanks();
  if (!at('"')) return false;
  ++pos_;
  if (!readString(key)) return false;
  skipBlanks();
  if (!at(':')) return false;
  ++pos_;
  skipBlanks();
  return readValue(value);
}

bool FlatReader::readValue(FlatJsonValue& value) {
  const std::string_view rest = text_.substr(pos_);
  if (rest.empty()) return false;
  // Literals match as prefixes: what follows them is judged as the separator.
  if (rest.starts_with("true") || rest.starts_with("false")) {
    value.kind = FlatJsonValue::Kind::Flag;
    value.flag = rest[0] == 't';
    // For {"a":truex} the position stops at the x, and read() then fails with "json: expected , or
    // }".
    pos_ += value.flag ? 4 : 5;
    return true;
  }
  if (rest.starts_with("null")) {
    value.kind = FlatJsonValue::Kind::Null;
    pos_ += 4;
    return true;
  }
  if (rest[0] == '"') {
    ++pos_;
    value.kind = FlatJsonValue::Kind::Text;
    return readString(value.text);
  }
  if (rest[0] == '-' || isAsciiDigit(rest[0])) {
    value.kind = FlatJsonValue::Kind::Integer;
    return readInteger(value.integer);
  }
  // Nested objects and arrays end here, as does any other unknown start of a value.
  return false;
}

// Accumulates toward the sign's side, so that the most negative value is read without overflow.
bool FlatReader::readInteger(std::int64_t& value) {
  const bool negative = at('-');
  if (negative) ++pos_;
  // Refuses a lone "-". Leading zeros are not refused: 007 reads as 7.
  if (pos_ == text_.size() || !isAsciiDigit(text_[pos_])) return false;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t result = 0;
  while (pos_ < text_.size() && isAsciiDigit(text_[pos_])) {
    const int digit = text_[pos_] - '0';
    if (negative) {
      // The test comes before the multiplication, as signed overflow is undefined. With result at
      // -922337203685477580, digit 8 gives the limit -922337203685477580 and is accepted as the
      // minimum; digit 9 gives -922337203685477579 and is refused.
      if (result < (kMin + digit) / 10) return false;
      result = result * 10 - digit;
    } else {
      if (result > (kMax - digit) / 10) return false;
      result = result * 10 + digit;
    }
    ++pos_;
  }
  // A fraction or exponent makes the member malformed rather than being cut off: 1.5 is not read
  // as 1.
  if (at('.') || at('e') || at('E')) return false;
  value = result;
  return true;
}

// Starts just after the opening quote and consumes the closing one. On false, `out` may hold part
// of the text.
bool FlatReader::readString(std::string& out) {
  for (;;) {
    if (pos_ == text_.size()) return false;
    const char c = text_[pos_++];
    if (c == '"') return true;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative and be
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '\\') {
      out.push_back(c);  // bytes of 0x80 and above are copied unchecked
      continue;
    }
    if (pos_ == text_.size()) return false;
    switch (text_[pos_++]) {
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case '/':
        out.push_back('/');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u':
        if (!readUnicodeEscape(out)) return false;
        break;
      default:
        return false;
    }
  }
}

bool FlatReader::readHex4(unsigned& unit) {
  // Written as a subtraction from the size, which cannot wrap because pos_ is at most the size.
  if (text_.size() - pos_ < 4) return false;
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexDigitValue(text_[pos_ + i]);
    if (digit < 0) return false;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  pos_ += 4;
  return true;
}

// After "\u": a surrogate pair becomes one code point; a lone half of one is refused.
bool FlatReader::readUnicodeEscape(std::string& out) {
  unsigned unit = 0;
  if (!readHex4(unit)) return false;
  if (isLowSurrogate(unit)) return false;
  if (!isHighSurrogate(unit)) {
    appendCodePointUtf8(out, unit);
    return true;
  }
  // A high half must be followed directly by a second escape; substr yields a shorter view near
  // the end, which simply does not match.
  if (text_.substr(pos_, 2) != "\\u") return false;
  pos_ += 2;
  unsigned low = 0;
  if (!readHex4(low) || !isLowSurrogate(low)) return false;
  appendCodePointUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
  return true;
}

// The pointer refers into `members` and lasts only as long as that entry does.
const FlatJsonValue* findMember(const FlatJsonObject& members, std::string_view key,
                                FlatJsonValue::Kind kind) {
  const auto found = members.find(key);
  if (found == members.end() || found->second.kind != kind) return nullptr;
  return &found->second;
}

}  // namespace

Result<FlatJsonObject> parseFlatJsonObject(std::string_view utf8, bool refuseDuplicateKeys) {
  return FlatReader(utf8).read(refuseDuplicateKeys);
}

Result<FlatJsonObject> parseFlatJsonLine(std::string_view utf8) {
  return parseFlatJsonObject(utf8, false);
}

std::optional<std::string> jsonLineText(const FlatJsonObject& members, std::string_view key) {
  if (const auto* value = findMember(members, key, FlatJsonValue::Kind::Text)) return value->text;
  return std::nullopt;
}

std::optional<std::u16string> jsonLineWideText(const FlatJsonObject& members, std::string_view key) {
  if (const auto* value = findMember(members, key, FlatJsonValue::Kind::Text))
    return utf8ToWideLenient(value->text);
  return std::nullopt;
}

std::optional<std::int64_t> jsonLineInteger(const FlatJsonObject& members, std::string_view key) {
  if (const auto* value = findMember(members, key, FlatJsonValue::Kind::Integer)) return value->integer;
  return std::nullopt;
}

// A negative number gives the same empty result as a missing member.
std::optional<std::int64_t> jsonLineNonNegative(const FlatJsonObject& members, std::string_view key) {
  const auto value = jsonLineInteger(members, key);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

std::u16string utf8ToWideLenient(std::string_view utf8) {
  // One unit per byte is always enough room: a four-byte sequence needs two units and a replaced
  // byte one. The resize then cuts the string to what was written.
  std::u16string out(utf8.size(), u'\0');
  out.resize(decodeUtf8(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), out.data(), nullptr,
                        Utf8Recovery::LeadByteOnly));
  return out;
}

}  // namespace qv
