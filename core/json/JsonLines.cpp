#include "core/json/JsonLines.h"

#include <limits>

#include "core/text/Utf.h"

namespace qv {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isHighSurrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

class FlatReader {
 public:
  explicit FlatReader(std::string_view text) : text_(text) {}

  Result<FlatJsonObject> read(bool refuseDuplicateKeys);

 private:
  static Error failure(const char* context) { return makeError(ErrorKind::InvalidData, context); }
  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  void skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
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
      found->second = std::move(value);
    } else {
      members.emplace(std::move(key), std::move(value));
    }
    skipBlanks();
    if (at(',')) {
      ++pos_;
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
    value.kind = FlatJsonValue::Flag;
    value.flag = rest[0] == 't';
    pos_ += value.flag ? 4 : 5;
    return true;
  }
  if (rest.starts_with("null")) {
    value.kind = FlatJsonValue::Null;
    pos_ += 4;
    return true;
  }
  if (rest[0] == '"') {
    ++pos_;
    value.kind = FlatJsonValue::Text;
    return readString(value.text);
  }
  if (rest[0] == '-' || isDigit(rest[0])) {
    value.kind = FlatJsonValue::Integer;
    return readInteger(value.integer);
  }
  return false;
}

// Accumulates toward the sign's side, so that the most negative value is read without overflow.
bool FlatReader::readInteger(std::int64_t& value) {
  const bool negative = at('-');
  if (negative) ++pos_;
  if (pos_ == text_.size() || !isDigit(text_[pos_])) return false;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t result = 0;
  while (pos_ < text_.size() && isDigit(text_[pos_])) {
    const int digit = text_[pos_] - '0';
    if (negative) {
      if (result < (kMin + digit) / 10) return false;
      result = result * 10 - digit;
    } else {
      if (result > (kMax - digit) / 10) return false;
      result = result * 10 + digit;
    }
    ++pos_;
  }
  if (at('.') || at('e') || at('E')) return false;
  value = result;
  return true;
}

bool FlatReader::readString(std::string& out) {
  for (;;) {
    if (pos_ == text_.size()) return false;
    const char c = text_[pos_++];
    if (c == '"') return true;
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
  if (text_.size() - pos_ < 4) return false;
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexValue(text_[pos_ + i]);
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
  if (text_.substr(pos_, 2) != "\\u") return false;
  pos_ += 2;
  unsigned low = 0;
  if (!readHex4(low) || !isLowSurrogate(low)) return false;
  appendCodePointUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
  return true;
}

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
  if (const auto* value = findMember(members, key, FlatJsonValue::Text)) return value->text;
  return std::nullopt;
}

std::optional<std::int64_t> jsonLineInteger(const FlatJsonObject& members, std::string_view key) {
  if (const auto* value = findMember(members, key, FlatJsonValue::Integer)) return value->integer;
  return std::nullopt;
}

std::optional<std::int64_t> jsonLineNonNegative(const FlatJsonObject& members, std::string_view key) {
  const auto value = jsonLineInteger(members, key);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

std::u16string utf8ToWideLenient(std::string_view utf8) {
  constexpr char16_t kReplacement = 0xFFFD;
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, cp = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, cp = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, cp = lead & 0x07, smallest = 0x10000;
    }
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    valid = valid && cp >= smallest && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!valid) {
      // Only the lead byte is consumed: the bytes after it are read again as sequences of their own.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
    i += length;
  }
  return out;
}

}  // namespace qv
