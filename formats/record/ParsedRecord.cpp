/*
 * Fills and empties the record object that parsers write into, and finds fields in it again. A
 * field is added either with its value as a slice of the record text or with name and value copied
 * into the record's pool of strings; both paths then take the role from the name when none is
 * given, and the type and number from the value. The pool hands out its strings in order, counted
 * by storageUsed. Clearing rewinds that count, so earlier views into the pool must not be used
 * afterwards.
 */
#include "formats/record/ParsedRecord.h"

#include "core/base/Narrow.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "formats/record/RecordSummary.h"

namespace qv {

namespace {

// Past these a record's text pool is released, so that one huge record does not pin its memory.
constexpr std::size_t kMaxKeptStorageUnits = 0x8000;
constexpr std::size_t kMaxKeptStorageTexts = 512;
// Fifteen digits stay below 2^53, so the integer that numberFromText builds converts to double
// without rounding.
constexpr std::size_t kMaxExactDigits = 15;

void setValueType(RecordField& field) {
  field.type = classifyValue(field.value);
  if (field.type == ValueType::Integer || field.type == ValueType::Number) {
    field.number = numberFromText(field.value);
    field.hasNumber = true;
  }
}

// from_chars reads char text only, so the digits are narrowed first; a unit outside ASCII becomes
// '?', which no number contains. Overflow gives no value, and numberFromText turns that into 0.
std::optional<double> convertWithLibrary(std::u16string_view text) {
  thread_local std::string narrow;
  narrow.clear();
  for (char16_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
  double value = 0;
  auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  (void)end;
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

std::u16string_view valueTypeText(ValueType type) {
  constexpr std::u16string_view kTexts[] = {u"string", u"integer", u"number", u"boolean",
                                            u"null",   u"object",  u"array",  u"time"};
  auto index = static_cast<std::size_t>(type);
  return index < std::size(kTexts) ? kTexts[index] : std::u16string_view();
}

void ParsedRecord::clear() {
  parsed = false;
  message.clear();
  problemPosition = 0;
  fields.clear();
  std::size_t units = 0;
  // Capacity is what counts, since a string emptied by scratchText still holds its buffer.
  for (const auto& text : storage) units += text.capacity();
  if (units > kMaxKeptStorageUnits || storage.size() > kMaxKeptStorageTexts) {
    std::deque<std::u16string>().swap(storage);
  }
  storageUsed = 0;
}

std::u16string& ParsedRecord::scratchText() {
  if (storageUsed == storage.size()) storage.emplace_back();
  std::u16string& slot = storage[storageUsed++];
  slot.clear();
  return slot;
}

std::u16string_view ParsedRecord::keep(std::u16string_view text) {
  std::u16string& slot = scratchText();
  slot.assign(text);
  return slot;
}

void ParsedRecord::addField(std::u16string_view text, std::u16string_view name, std::uint32_t keyBegin,
                            std::uint32_t keyEnd, std::uint32_t valueBegin, std::uint32_t valueEnd,
                            SemanticRole role, std::uint16_t depth) {
  // The end is clamped first and the start against it, so the length cannot wrap below zero: with
  // 10 units of text, a range of 12 to 15 becomes 10 to 10 and the value is empty.
  std::uint32_t end = std::min<std::uint32_t>(valueEnd, u32(text.size()));
  std::uint32_t begin = std::min(valueBegin, end);
  RecordField& field = fields.emplace_back();
  field.name = name;
  field.value = text.substr(begin, end - begin);
  field.valueBegin = begin;
  field.valueEnd = end;
  field.keyBegin = keyBegin;
  field.keyEnd = keyEnd;
  field.depth = depth;
  field.role = role != SemanticRole::None ? role : roleFromFieldName(name);
  setValueType(field);
}

void ParsedRecord::addOwnedField(std::u16string_view name, std::u16string_view value, SemanticRole role,
                                 std::uint16_t depth) {
  std::u16string_view keptName = keep(name);
  std::u16string_view keptValue = keep(value);
  RecordField& field = fields.emplace_back();
  field.name = keptName;
  field.value = keptValue;
  field.depth = depth;
  field.role = role != SemanticRole::None ? role : roleFromFieldName(name);
  setValueType(field);
}

const RecordField* ParsedRecord::fieldByRole(SemanticRole role) const {
  for (const auto& field : fields) {
    if (field.role == role) return &field;
  }
  return nullptr;
}

const RecordField* ParsedRecord::fieldWithValue(std::u16string_view name) const {
  for (const auto& field : fields) {
    bool named = field.name == name || (!field.alias.empty() && field.alias == name);
    if (named && !isBlankValue(field.value)) return &field;
  }
  return nullptr;
}

const RecordField* ParsedRecord::fieldByName(std::u16string_view name) const {
  for (const auto& field : fields) {
    if (sameWordNoCase(field.name, name) || (!field.alias.empty() && sameWordNoCase(field.alias, name))) {
      return &field;
    }
  }
  // Names and aliases are tried on all fields first, so a field really called severity wins over
  // another that only has that role.
  auto role = parseSemanticRole(name);
  return role ? fieldByRole(*role) : nullptr;
}

ValueType classifyValue(std::u16string_view text) {
  if (text.empty() || text == u"-") return ValueType::String;
  if (text == u"false" || text == u"False" || text == u"true" || text == u"True") return ValueType::Boolean;
  if (text == u"null") return ValueType::Null;
  // An optional sign, digits and at most one dot make a number: -1.5 is Number and 5. too, while
  // 1e5, 1.2.3 and a lone + are String.
  std::size_t i = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
  bool digit = false;
  bool dot = false;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u'.' && !dot) {
      dot = true;
    } else {
      return ValueType::String;
    }
  }
  if (!digit) return ValueType::String;
  return dot ? ValueType::Number : ValueType::Integer;
}

double numberFromText(std::u16string_view text) {
  bool negative = false;
  if (!text.empty() && text[0] == u'+') {
    text.remove_prefix(1);
  } else if (!text.empty() && text[0] == u'-') {
    negative = true;
    text.remove_prefix(1);
  }
  bool allDigits = !text.empty() && text.size() <= kMaxExactDigits;
  std::int64_t whole = 0;
  for (std::size_t i = 0; allDigits && i < text.size(); ++i) {
    char16_t c = text[i];
    allDigits = c >= u'0' && c <= u'9';
    // A unit that is no digit still enters the sum here, but it has cleared allDigits, so the loop
    // ends and the sum is dropped.
    whole = whole * 10 + (c - u'0');
  }
  std::optional<double> value = allDigits ? static_cast<double>(whole) : convertWithLibrary(text);
  if (!value) return 0;
  return negative ? -*value : *value;
}

}  // namespace qv
