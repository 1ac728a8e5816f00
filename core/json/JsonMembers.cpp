/*
 * Turns members of parsed JSON objects into typed values, or into a sentence that says why a value
 * is refused. The readers share one path: look the member up, settle absence, check the node's
 * kind and the form of its text, then convert. Numbers arrive as text, so the form check has to
 * come before the digit conversion, which assumes digits and guards only against overflow. The
 * families differ in what absence yields and in their wording, not in how they convert. Times are
 * stored as a kind name and ticks, and one table of names serves both writing and reading them.
 */
#include "core/json/JsonMembers.h"

#include <limits>

#include "core/base/Format.h"
#include "core/json/JsonWriter.h"
#include "core/text/find/CharClass.h"
#include "core/time/TimeText.h"
#include "core/time/TimestampParse.h"

namespace qv {

namespace {

// The length check alone does not bound the value: 20 digits can still exceed 64 bits, for example
// 18446744073709551616, so digitsValue checks again.
constexpr std::size_t kMaxWholeNumberDigits = 20;   // the digits of the largest unsigned 64-bit value
constexpr std::size_t kMaxSmallIntegerDigits = 18;  // never overflows a signed 64-bit value

// Used in both directions, by timeKindByName and writeTimeMembers. Renaming an entry makes times
// already stored under the old name unreadable.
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
    // Expects characters already checked as digits; any other character would give a meaningless
    // value here.
    const auto digit = static_cast<std::uint64_t>(c - u'0');
    // Tested before multiplying, as unsigned arithmetic would wrap silently. With value at
    // 1844674407370955161, digit 5 is accepted and yields the largest value, while digit 6 lowers
    // the limit to 1844674407370955160 and is refused.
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
    // A negative magnitude may be one larger than a positive one: 9223372036854775808 passes here
    // but is refused without the minus.
    if (*magnitude > kMax + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - *magnitude);  // two's complement: -2^63 included
  }
  if (*magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

// The sign does not count toward maxDigits, so the text can be one character longer than that.
bool isSignedWholeNumberText(std::u16string_view text, std::size_t maxDigits) {
  const std::u16string_view digits = text.substr(startsWithMinus(text) ? 1 : 0);
  return digits.size() <= maxDigits && isAsciiDigits(digits);
}

bool isNumber(const JsonNode& node) {
  return node.kind == JsonKind::Number;
}

// The shared part of the unsigned whole-number readers of the first family.
enum class Whole { Absent, Read, NotWhole, TooLarge };

// Sets `value` only for Read. A minus sign is not a digit, so negative numbers are NotWhole, as
// are texts of more than 20 characters; a 20-digit number above the bound is TooLarge.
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

// The bound is the field type's own maximum, which makes the final cast lossless. For a 32-bit
// field 4294967295 is read and 4294967296 is "too large".
template <typename Field>
Checked<std::optional<Field>> readUnsignedField(const JsonNode& object, std::u16string_view name,
                                                bool required) {
  std::uint64_t value = 0;
  switch (readUnsigned(object, name, std::numeric_limits<Field>::max(), value)) {
    case Whole::Absent:
      if (required) return Refusal{format(u"\"{}\" is required", name)};
      return std::optional<Field>();
    case Whole::NotWhole:
      return Refusal{format(u"\"{}\" must be a whole number", name)};
    case Whole::TooLarge:
      return Refusal{format(u"\"{}\" is too large", name)};
    case Whole::Read:
      break;
  }
  return std::optional<Field>(static_cast<Field>(value));
}

}  // namespace

// Required means present, not filled: an empty text is accepted, unlike in
// json::requireTextMember.
Checked<std::optional<std::u16string>> requireJsonText(const JsonNode& object, std::u16string_view name,
                                                       bool required) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (required) return Refusal{format(u"\"{}\" is required", name)};
    return std::optional<std::u16string>();
  }
  if (member->kind != JsonKind::String) return Refusal{format(u"\"{}\" must be text", name)};
  return std::optional<std::u16string>(member->text);
}

Checked<std::optional<std::uint64_t>> readJsonIntegerField(const JsonNode& object, std::u16string_view name,
                                                           bool required) {
  return readUnsignedField<std::uint64_t>(object, name, required);
}

// The result is signed but the accepted numbers are not: -1 is refused as not a whole number.
// json::readWholeNumberMember takes negative ones.
Checked<std::optional<std::int64_t>> readJsonInt64Member(const JsonNode& object, std::u16string_view name,
                                                         bool required) {
  return readUnsignedField<std::int64_t>(object, name, required);
}

Checked<std::optional<std::uint32_t>> readJsonInt32Member(const JsonNode& object, std::u16string_view name,
                                                          bool required) {
  return readUnsignedField<std::uint32_t>(object, name, required);
}

Checked<std::optional<bool>> readJsonBoolField(const JsonNode& object, std::u16string_view name) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return std::optional<bool>();
  if (member->kind != JsonKind::Boolean) return Refusal{format(u"\"{}\" must be true or false", name)};
  // A boolean node carries its literal in `text`, so anything that is not "true" counts as false.
  return std::optional<bool>(member->text == u"true");
}

Checked<std::optional<std::vector<std::u16string>>> readJsonTextListField(const JsonNode& object,
                                                                          std::u16string_view name,
                                                                          std::size_t maxCount) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return std::optional<std::vector<std::u16string>>();
  // The count is checked before any element is copied, so an oversized list costs no allocation
  // here.
  if (member->kind != JsonKind::Array || member->children.size() > maxCount)
    return Refusal{format(u"\"{}\" must be a list of at most {} texts", name, maxCount)};
  std::vector<std::u16string> values;
  for (const JsonNode& element : member->children) {
    if (element.kind != JsonKind::String) return Refusal{format(u"\"{}\": a text expected", name)};
    values.push_back(element.text);
  }
  return std::optional<std::vector<std::u16string>>(std::move(values));
}

Checked<std::optional<std::int64_t>> readJsonUtcTimeField(const JsonNode& object, std::u16string_view name) {
  auto text = requireJsonText(object, name);
  if (!text) return text.refusal();
  // Two layers are opened here: the Checked for a refusal, then the optional for absence. Only
  // past both is **text a real string.
  if (!*text || (*text)->empty()) return std::optional<std::int64_t>();
  const auto parsed = parseUtcTimeText(**text);
  if (!parsed) return Refusal{format(u"\"{}\" is not a UTC time", name)};
  return std::optional<std::int64_t>(*parsed);
}

std::optional<std::uint64_t> parseWholeNumberText(std::u16string_view text, std::uint64_t bound) {
  if (text.size() > kMaxWholeNumberDigits || !isAsciiDigits(text)) return std::nullopt;
  const auto value = digitsValue(text);
  if (!value || *value > bound) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseUtcTimeText(std::u16string_view text) {
  const RecordTime time = parseTimestamp(text);
  // The ticks of a local time or a time of day are not on the UTC scale, so they must not be
  // returned as if they were.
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

// The comparison is case-sensitive: "UTC" finds nothing, "utc" finds the instant kind.
std::optional<TimeKind> timeKindByName(std::u16string_view name) {
  for (const auto& entry : kTimeKindNames) {
    if (entry.name == name) return entry.kind;
  }
  return std::nullopt;
}

namespace json {

Checked<std::optional<std::int64_t>> readWholeNumberMember(const JsonNode& object, std::u16string_view name) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return std::optional<std::int64_t>();
  // This length check includes the sign, unlike the one in isSignedWholeNumberText. The smallest
  // signed 64-bit value, a minus and 19 digits, fits exactly into the 20 characters.
  if (!isNumber(*member) || member->text.size() > kMaxWholeNumberDigits ||
      !isSignedWholeNumberText(member->text, kMaxWholeNumberDigits)) {
    return Refusal{format(u"\"{}\" must be a whole number", name)};
  }
  const auto read = signedValue(member->text);
  // Reached by numbers of valid form that do not fit: 9223372036854775808 is out of range, whereas
  // 1.5 has already been refused as not whole.
  if (!read) return Refusal{format(u"\"{}\" is out of range", name)};
  return std::optional<std::int64_t>(*read);
}

void writeTimeMembers(JsonWriter& writer, const RecordTime& time) {
  // With nothing written, readTimeMembers later finds no "qv" and returns its `absent` time, so
  // the caller's choice of `absent` decides what such a time becomes.
  if (time.kind == TimeKind::none) return;
  std::u16string_view kindName = u"none";
  for (const auto& entry : kTimeKindNames) {
    if (entry.kind == time.kind) kindName = entry.name;
  }
  // Never read back: readTimeMembers uses only the two members after it, so a change of display
  // format leaves stored times intact.
  writer.member(u"time", formatRecordTime(time));
  writer.member(u"qv", kindName);
  writer.intMember(u"tv", time.ticks);
}

Checked<RecordTime> readTimeMembers(const JsonNode& object, RecordTime absent) {
  const auto kindName = requireJsonText(object, u"qv");
  if (!kindName) return kindName.refusal();
  // Without a kind, "tv" is not even looked at, so a faulty "tv" goes unreported in that case.
  if (!*kindName || (*kindName)->empty()) return absent;
  const auto kind = timeKindByName(**kindName);
  if (!kind) return Refusal{u"unknown time kind \"" + **kindName + u"\""};
  const auto ticks = readWholeNumberMember(object, u"tv");
  if (!ticks) return ticks.refusal();
  return RecordTime{*kind, ticks->value_or(absent.ticks)};
}

// Looks at the direct members only; nested objects need a call of their own. The readers take the
// first member with a given key, so without this check a repeated one would be ignored silently.
Checked<void> checkObjectMembers(const JsonNode& node, std::span<const std::u16string_view> allowed,
                                 std::u16string_view context) {
  if (node.kind != JsonKind::Object) return Refusal{format(u"{}: an object expected", context)};
  for (auto member = node.children.begin(); member != node.children.end(); ++member) {
    bool known = false;
    for (const auto name : allowed) known = known || name == member->key;
    if (!known) return Refusal{format(u"{}: unknown member \"{}\"", context, member->key)};
    // Only allowed names get here, so this scan is bounded by the length of the allowed list.
    for (auto earlier = node.children.begin(); earlier != member; ++earlier) {
      // The first repeat ends the function, so the earlier members are all distinct allowed names,
      // and there are never more of them than the list has entries.
      if (earlier->key == member->key)
        return Refusal{format(u"{}: \"{}\" appears twice", context, member->key)};
    }
  }
  return {};
}

// Accepts a null node, so the result of a lookup can be passed straight in; absence and a wrong
// form then look alike.
std::optional<std::uint64_t> wholeNumberOf(const JsonNode* node, std::uint64_t bound) {
  if (node == nullptr || !isNumber(*node)) return std::nullopt;
  return parseWholeNumberText(node->text, bound);
}

Checked<std::uint64_t> memberWholeNumberUpTo(const JsonNode& object, std::u16string_view name,
                                             std::u16string_view context, std::uint64_t bound,
                                             std::uint64_t defaultValue) {
  const JsonNode* member = JsonNode::member(object, name);
  // Absence is settled before wholeNumberOf, which could not tell it from a fault. The default is
  // returned as given, without comparison with `bound`.
  if (member == nullptr) return defaultValue;
  const auto value = wholeNumberOf(member, bound);
  if (!value) return Refusal{format(u"{}: \"{}\" must be a whole number up to {}", context, name, bound)};
  return *value;
}

Checked<std::int64_t> readSignedMember(const JsonNode& object, std::u16string_view name,
                                       std::u16string_view context, std::int64_t defaultValue) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return defaultValue;
  std::optional<std::int64_t> value;
  if (isNumber(*member) && isSignedWholeNumberText(member->text, kMaxWholeNumberDigits)) {
    value = signedValue(member->text);
    // The magnitude is bounded by the largest positive value on both sides.
    if (value == std::numeric_limits<std::int64_t>::min()) value.reset();
  }
  if (!value) return Refusal{format(u"{}: \"{}\" must be a whole number", context, name)};
  return *value;
}

Checked<bool> readBoolMember(const JsonNode& object, std::u16string_view name, std::u16string_view context,
                             bool defaultValue) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return defaultValue;
  if (member->kind != JsonKind::Boolean)
    return Refusal{format(u"{}: \"{}\" must be true or false", context, name)};
  return member->text == u"true";
}

// For an optional member, absent and empty both come back as an empty text, so the caller cannot
// tell them apart. The length counts UTF-16 units: a character above U+FFFF uses two of maxLength.
Checked<std::u16string> requireTextMember(const JsonNode& object, std::u16string_view name,
                                          std::u16string_view context, std::size_t maxLength, bool required) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (!required) return std::u16string();
    return Refusal{format(u"{}: no \"{}\"", context, name)};
  }
  if (member->kind != JsonKind::String || member->text.size() > maxLength ||
      (required && member->text.empty())) {
    return Refusal{format(u"{}: \"{}\" must be text of up to {} characters", context, name, maxLength)};
  }
  return member->text;
}

// Checks the kind and the count only; the caller has to check each element. The result points at
// the node rather than copying it, so the parsed object must stay alive while it is used.
Checked<const JsonNode*> readListMember(const JsonNode& object, std::u16string_view name,
                                        std::u16string_view context, std::size_t maxCount) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return static_cast<const JsonNode*>(nullptr);
  if (member->kind != JsonKind::Array || member->children.size() > maxCount)
    return Refusal{format(u"{}: \"{}\" must be a list of at most {}", context, name, maxCount)};
  return member;
}

Checked<const JsonNode*> objectMember(const JsonNode& object, std::u16string_view name,
                                      std::u16string_view context, bool required) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (!required) return static_cast<const JsonNode*>(nullptr);
    return Refusal{format(u"{}: no \"{}\"", context, name)};
  }
  // The members of the returned object are still unchecked; checkObjectMembers can be applied to
  // it next.
  if (member->kind != JsonKind::Object)
    return Refusal{format(u"{}: \"{}\" must be an object", context, name)};
  return member;
}

Checked<std::int64_t> readSmallInteger(const JsonNode& node, std::u16string_view messagePrefix) {
  if (!isNumber(node) || !isSignedWholeNumberText(node.text, kMaxSmallIntegerDigits))
    return Refusal{format(u"{}: a whole number expected", messagePrefix)};
  // Dereferenced without a test because it cannot be empty: 18 digits reach at most
  // 999999999999999999, well below the signed 64-bit limit.
  return *signedValue(node.text);
}

Checked<std::int64_t> memberIntInRange(const JsonNode& object, std::u16string_view name,
                                       std::u16string_view context, std::int64_t bound) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return std::int64_t{0};
  const auto value = readSmallInteger(*member, format(u"{}: \"{}\"", context, name));
  // The refusal already names the context and the member, through the prefix passed in, so it goes
  // out unchanged.
  if (!value) return value;
  // Negative numbers pass readSmallInteger and are caught here. With a bound of 100, -1 and 101
  // get the range sentence, while 1.5 or a 19-digit number gets "a whole number expected".
  if (*value < 0 || *value > bound)
    return Refusal{format(u"{}: \"{}\" must be between 0 and {}", context, name, bound)};
  return value;
}

// Works as requireJsonText does, but says "is missing" and "must be a string"; the wording is the
// difference between the two.
Checked<std::optional<std::u16string>> memberString(const JsonNode& object, std::u16string_view name,
                                                    bool required) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (required) return Refusal{format(u"\"{}\" is missing", name)};
    return std::optional<std::u16string>();
  }
  if (member->kind != JsonKind::String) return Refusal{format(u"\"{}\" must be a string", name)};
  return std::optional<std::u16string>(member->text);
}

// Any run of digits is accepted as the form of a whole number, but a value beyond 64 bits is refused
// with the same sentence rather than converted.
Checked<std::optional<std::uint64_t>> memberWholeNumber(const JsonNode& object, std::u16string_view name,
                                                        bool required) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (required) return Refusal{format(u"\"{}\" is missing", name)};
    return std::optional<std::uint64_t>();
  }
  const auto read =
      isNumber(*member) && isAsciiDigits(member->text) ? digitsValue(member->text) : std::nullopt;
  if (!read) return Refusal{format(u"\"{}\" must be a whole number", name)};
  return std::optional<std::uint64_t>(*read);
}

Checked<std::optional<std::int64_t>> memberTime(const JsonNode& object, std::u16string_view name) {
  const auto text = memberString(object, name);
  // The refusal is taken out and returned anew because this function's Checked holds another type
  // than memberString's.
  if (!text) return text.refusal();
  if (!*text || (*text)->empty()) return std::optional<std::int64_t>();
  const auto parsed = parseUtcTimeText(**text);
  if (!parsed) return Refusal{format(u"\"{}\" is not a time", name)};
  return std::optional<std::int64_t>(*parsed);
}

}  // namespace json
}  // namespace qv
