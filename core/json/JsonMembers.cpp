#include "core/json/JsonMembers.h"

#include <limits>

#include "core/base/Format.h"
#include "core/json/JsonWriter.h"
#include "core/text/CharClass.h"
#include "core/time/TimeText.h"
#include "core/time/TimestampParse.h"

namespace qv {

namespace {

constexpr std::size_t kMaxWholeNumberDigits = 20;   // the digits of the largest unsigned 64-bit value
constexpr std::size_t kMaxSmallIntegerDigits = 18;  // never overflows a signed 64-bit value

constexpr struct {
  TimeKind kind;
  std::u16string_view name;
} kTimeKindNames[] = {
    {TimeKind::none, u"none"},
    {TimeKind::instant, u"utc"},
    {TimeKind::local, u"local"},
    {TimeKind::timeOfDay, u"timeOfDay"},
};

// Nothing when the value is above the unsigned 64-bit range.
std::optional<std::uint64_t> digitsValue(std::u16string_view digits) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char16_t c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - u'0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// An optional "-" and digits, within the signed 64-bit range.
std::optional<std::int64_t> signedValue(std::u16string_view text) {
  const bool negative = startsWithMinus(text);
  const auto magnitude = digitsValue(text.substr(negative ? 1 : 0));
  if (!magnitude) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (*magnitude > kMax + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - *magnitude);  // two's complement: -2^63 included
  }
  if (*magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

bool isSignedWholeNumberText(std::u16string_view text, std::size_t maxDigits) {
  const std::u16string_view digits = text.substr(startsWithMinus(text) ? 1 : 0);
  return digits.size() <= maxDigits && isAsciiDigits(digits);
}

bool isNumber(const JsonNode& node) {
  return node.kind == JsonKind::Number;
}

bool failReplace(std::u16string& error, std::u16string message) {
  error = std::move(message);
  return false;
}

// The shared part of the unsigned whole-number readers of the first family.
enum class Whole { Absent, Read, NotWhole, TooLarge };

Whole readUnsigned(const JsonNode& object, std::u16string_view name, std::uint64_t bound,
                   std::uint64_t& value) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return Whole::Absent;
  if (!isNumber(*member) || member->text.size() > kMaxWholeNumberDigits || !isAsciiDigits(member->text)) {
    return Whole::NotWhole;
  }
  const auto read = digitsValue(member->text);
  if (!read || *read > bound) return Whole::TooLarge;
  value = *read;
  return Whole::Read;
}

template <typename Field>
bool readUnsignedField(const JsonNode& object, std::u16string_view name, Field& field, std::u16string& error,
                       bool required) {
  std::uint64_t value = 0;
  switch (readUnsigned(object, name, std::numeric_limits<Field>::max(), value)) {
    case Whole::Absent:
      if (required) return json::noteFirstFieldError(error, format(u"\"{}\" is required", name));
      return true;
    case Whole::NotWhole:
      return json::noteFirstFieldError(error, format(u"\"{}\" must be a whole number", name));
    case Whole::TooLarge:
      return json::noteFirstFieldError(error, format(u"\"{}\" is too large", name));
    case Whole::Read:
      break;
  }
  field = static_cast<Field>(value);
  return true;
}

}  // namespace

bool requireJsonText(const JsonNode& object, std::u16string_view name, std::u16string& value,
                     std::u16string& error, bool required) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (required) return json::noteFirstFieldError(error, format(u"\"{}\" is required", name));
    return true;
  }
  if (member->kind != JsonKind::String)
    return json::noteFirstFieldError(error, format(u"\"{}\" must be text", name));
  value = member->text;
  return true;
}

bool readJsonIntegerField(const JsonNode& object, std::u16string_view name, std::uint64_t& value,
                          std::u16string& error, bool required) {
  return readUnsignedField(object, name, value, error, required);
}

bool readJsonInt64Member(const JsonNode& object, std::u16string_view name, std::int64_t& value,
                         std::u16string& error, bool required) {
  return readUnsignedField(object, name, value, error, required);
}

bool readJsonInt32Member(const JsonNode& object, std::u16string_view name, std::uint32_t& value,
                         std::u16string& error, bool required) {
  return readUnsignedField(object, name, value, error, required);
}

bool readJsonBoolField(const JsonNode& object, std::u16string_view name, bool& value, std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return true;
  if (member->kind != JsonKind::Boolean)
    return json::noteFirstFieldError(error, format(u"\"{}\" must be true or false", name));
  value = member->text == u"true";
  return true;
}

bool readJsonTextListField(const JsonNode& object, std::u16string_view name,
                           std::vector<std::u16string>& values, std::u16string& error, std::size_t maxCount) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return true;
  if (member->kind != JsonKind::Array || member->children.size() > maxCount) {
    return json::noteFirstFieldError(error,
                                     format(u"\"{}\" must be a list of at most {} texts", name, maxCount));
  }
  for (const JsonNode& element : member->children) {
    if (element.kind != JsonKind::String)
      return json::noteFirstFieldError(error, format(u"\"{}\": a text expected", name));
  }
  for (const JsonNode& element : member->children) values.push_back(element.text);
  return true;
}

bool readJsonUtcTimeField(const JsonNode& object, std::u16string_view name, std::int64_t& ticks,
                          std::u16string& error) {
  std::u16string text;
  if (!requireJsonText(object, name, text, error)) return false;
  if (text.empty()) return true;
  const auto parsed = parseUtcTimeText(text);
  if (!parsed) return json::noteFirstFieldError(error, format(u"\"{}\" is not a UTC time", name));
  ticks = *parsed;
  return true;
}

std::optional<std::uint64_t> parseWholeNumberText(std::u16string_view text, std::uint64_t bound) {
  if (text.size() > kMaxWholeNumberDigits || !isAsciiDigits(text)) return std::nullopt;
  const auto value = digitsValue(text);
  if (!value || *value > bound) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseUtcTimeText(std::u16string_view text) {
  const RecordTime time = parseTimestamp(text);
  if (time.kind != TimeKind::instant) return std::nullopt;
  return time.ticks;
}

bool hasControlCharacter(std::u16string_view text) {
  for (const char16_t c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool startsWithMinus(std::u16string_view text) {
  return !text.empty() && text[0] == u'-';
}

std::optional<TimeKind> timeKindByName(std::u16string_view name) {
  for (const auto& entry : kTimeKindNames) {
    if (entry.name == name) return entry.kind;
  }
  return std::nullopt;
}

namespace json {

bool noteFirstFieldError(std::u16string& error, std::u16string message) {
  if (error.empty()) error = std::move(message);
  return false;
}

bool readWholeNumberMember(const JsonNode& object, std::u16string_view name, std::int64_t& value,
                           std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return true;
  if (!isNumber(*member) || member->text.size() > kMaxWholeNumberDigits ||
      !isSignedWholeNumberText(member->text, kMaxWholeNumberDigits)) {
    return json::noteFirstFieldError(error, format(u"\"{}\" must be a whole number", name));
  }
  const auto read = signedValue(member->text);
  if (!read) return json::noteFirstFieldError(error, format(u"\"{}\" is out of range", name));
  value = *read;
  return true;
}

void writeTimeMembers(JsonWriter& writer, const RecordTime& time) {
  if (time.kind == TimeKind::none) return;
  std::u16string_view kindName = u"none";
  for (const auto& entry : kTimeKindNames) {
    if (entry.kind == time.kind) kindName = entry.name;
  }
  writer.member(u"time", formatRecordTime(time));
  writer.member(u"qv", kindName);
  writer.intMember(u"tv", time.ticks);
}

bool readTimeMembers(const JsonNode& object, RecordTime& time, std::u16string& error) {
  std::u16string kindName;
  if (!requireJsonText(object, u"qv", kindName, error)) return false;
  if (kindName.empty()) return true;
  const auto kind = timeKindByName(kindName);
  if (!kind) return json::noteFirstFieldError(error, u"unknown time kind \"" + kindName + u"\"");
  std::int64_t ticks = time.ticks;
  if (!readWholeNumberMember(object, u"tv", ticks, error)) return false;
  time = RecordTime{*kind, ticks};
  return true;
}

std::optional<std::u16string> checkObjectMembers(const JsonNode& node,
                                                 std::span<const std::u16string_view> allowed,
                                                 std::u16string_view context) {
  if (node.kind != JsonKind::Object) return format(u"{}: an object expected", context);
  for (auto member = node.children.begin(); member != node.children.end(); ++member) {
    bool known = false;
    for (const auto name : allowed) known = known || name == member->key;
    if (!known) return format(u"{}: unknown member \"{}\"", context, member->key);
    // Only allowed names get here, so this scan is bounded by the length of the allowed list.
    for (auto earlier = node.children.begin(); earlier != member; ++earlier) {
      if (earlier->key == member->key) return format(u"{}: \"{}\" appears twice", context, member->key);
    }
  }
  return std::nullopt;
}

bool checkMembers(const JsonNode& node, std::span<const std::u16string_view> allowed,
                  std::u16string_view context, std::u16string& error) {
  if (auto message = checkObjectMembers(node, allowed, context))
    return json::noteFirstFieldError(error, std::move(*message));
  return true;
}

std::optional<std::uint64_t> wholeNumberOf(const JsonNode* node, std::uint64_t bound) {
  if (node == nullptr || !isNumber(*node)) return std::nullopt;
  return parseWholeNumberText(node->text, bound);
}

std::optional<std::uint64_t> memberWholeNumberUpTo(const JsonNode& object, std::u16string_view name,
                                                   std::u16string_view context, std::uint64_t bound,
                                                   std::uint64_t defaultValue, std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return defaultValue;
  const auto value = wholeNumberOf(member, bound);
  if (!value)
    json::noteFirstFieldError(error,
                              format(u"{}: \"{}\" must be a whole number up to {}", context, name, bound));
  return value;
}

std::optional<std::int64_t> readSignedMember(const JsonNode& object, std::u16string_view name,
                                             std::u16string_view context, std::int64_t defaultValue,
                                             std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return defaultValue;
  std::optional<std::int64_t> value;
  if (isNumber(*member) && isSignedWholeNumberText(member->text, kMaxWholeNumberDigits)) {
    value = signedValue(member->text);
    // The magnitude is bounded by the largest positive value on both sides.
    if (value == std::numeric_limits<std::int64_t>::min()) value.reset();
  }
  if (!value) json::noteFirstFieldError(error, format(u"{}: \"{}\" must be a whole number", context, name));
  return value;
}

std::optional<bool> readBoolMember(const JsonNode& object, std::u16string_view name,
                                   std::u16string_view context, bool defaultValue, std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return defaultValue;
  if (member->kind != JsonKind::Boolean) {
    json::noteFirstFieldError(error, format(u"{}: \"{}\" must be true or false", context, name));
    return std::nullopt;
  }
  return member->text == u"true";
}

std::optional<std::u16string> requireTextMember(const JsonNode& object, std::u16string_view name,
                                                std::u16string_view context, std::size_t maxLength,
                                                bool required, std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (!required) return std::u16string();
    json::noteFirstFieldError(error, format(u"{}: no \"{}\"", context, name));
    return std::nullopt;
  }
  if (member->kind != JsonKind::String || member->text.size() > maxLength ||
      (required && member->text.empty())) {
    json::noteFirstFieldError(
        error, format(u"{}: \"{}\" must be text of up to {} characters", context, name, maxLength));
    return std::nullopt;
  }
  return member->text;
}

std::optional<const JsonNode*> readListMember(const JsonNode& object, std::u16string_view name,
                                              std::u16string_view context, std::size_t maxCount,
                                              std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return nullptr;
  if (member->kind != JsonKind::Array || member->children.size() > maxCount) {
    json::noteFirstFieldError(error,
                              format(u"{}: \"{}\" must be a list of at most {}", context, name, maxCount));
    return std::nullopt;
  }
  return member;
}

std::optional<const JsonNode*> objectMember(const JsonNode& object, std::u16string_view name,
                                            std::u16string_view context, bool required,
                                            std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (!required) return nullptr;
    json::noteFirstFieldError(error, format(u"{}: no \"{}\"", context, name));
    return std::nullopt;
  }
  if (member->kind != JsonKind::Object) {
    json::noteFirstFieldError(error, format(u"{}: \"{}\" must be an object", context, name));
    return std::nullopt;
  }
  return member;
}

std::optional<std::int64_t> readSmallInteger(const JsonNode& node, std::u16string_view messagePrefix,
                                             std::u16string& error) {
  if (!isNumber(node) || !isSignedWholeNumberText(node.text, kMaxSmallIntegerDigits)) {
    json::noteFirstFieldError(error, format(u"{}: a whole number expected", messagePrefix));
    return std::nullopt;
  }
  return signedValue(node.text);
}

std::optional<std::int64_t> memberIntInRange(const JsonNode& object, std::u16string_view name,
                                             std::u16string_view context, std::int64_t bound,
                                             std::u16string& error) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return 0;
  const auto value = readSmallInteger(*member, format(u"{}: \"{}\"", context, name), error);
  if (!value) return std::nullopt;
  if (*value < 0 || *value > bound) {
    json::noteFirstFieldError(error, format(u"{}: \"{}\" must be between 0 and {}", context, name, bound));
    return std::nullopt;
  }
  return value;
}

bool memberString(const JsonNode& object, std::u16string_view name, std::u16string& value,
                  std::u16string& error, bool required) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (required) return failReplace(error, format(u"\"{}\" is missing", name));
    return true;
  }
  if (member->kind != JsonKind::String) return failReplace(error, format(u"\"{}\" must be a string", name));
  value = member->text;
  return true;
}

// Any run of digits is accepted as the form of a whole number, but a value beyond 64 bits is refused
// with the same sentence rather than converted.
bool memberWholeNumber(const JsonNode& object, std::u16string_view name, std::uint64_t& value,
                       std::u16string& error, bool required) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (required) return failReplace(error, format(u"\"{}\" is missing", name));
    return true;
  }
  const auto read =
      isNumber(*member) && isAsciiDigits(member->text) ? digitsValue(member->text) : std::nullopt;
  if (!read) return failReplace(error, format(u"\"{}\" must be a whole number", name));
  value = *read;
  return true;
}

bool memberTime(const JsonNode& object, std::u16string_view name, std::int64_t& ticks,
                std::u16string& error) {
  std::u16string text;
  if (!memberString(object, name, text, error)) return false;
  if (text.empty()) return true;
  const auto parsed = parseUtcTimeText(text);
  if (!parsed) return failReplace(error, format(u"\"{}\" is not a time", name));
  ticks = *parsed;
  return true;
}

}  // namespace json
}  // namespace qv
