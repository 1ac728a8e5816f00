#pragma once
// Readers of the members of parsed JSON objects, with one sentence per fault shared by every file and
// request the program reads. Each looks a member up by exact name (the first one with that key).
//
// Each reader returns the value or the sentence that refuses it; a caller that reads many members keeps
// the first refusal with json::FieldFaults, so that a document reports its first fault.
// First family: nothing when the member is absent and not required, so the field keeps its value.
// Second family (qv::json, with a context that starts the messages): the default when absent.
// Third family (qv::json::memberString and the two after it): as the first, with their own sentences.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "core/time/TimeValue.h"

namespace qv {

struct JsonWriter;

Checked<std::optional<std::u16string>> requireJsonText(const JsonNode& object, std::u16string_view name,
                                                       bool required = false);
// 1 to 20 digits, no sign, point or exponent.
Checked<std::optional<std::uint64_t>> readJsonIntegerField(const JsonNode& object, std::u16string_view name,
                                                           bool required = false);
// As readJsonIntegerField; a value the field cannot hold is too large rather than wrapped.
Checked<std::optional<std::int64_t>> readJsonInt64Member(const JsonNode& object, std::u16string_view name,
                                                         bool required = false);
Checked<std::optional<std::uint32_t>> readJsonInt32Member(const JsonNode& object, std::u16string_view name,
                                                          bool required = false);
Checked<std::optional<bool>> readJsonBoolField(const JsonNode& object, std::u16string_view name);
// Checks every element before it returns any.
Checked<std::optional<std::vector<std::u16string>>> readJsonTextListField(const JsonNode& object,
                                                                          std::u16string_view name,
                                                                          std::size_t maxCount);
// An empty text is as an absent one.
Checked<std::optional<std::int64_t>> readJsonUtcTimeField(const JsonNode& object, std::u16string_view name);

// The value of 1 to 20 digits when it is not above `bound`.
std::optional<std::uint64_t> parseWholeNumberText(std::u16string_view text, std::uint64_t bound);
// Ticks of a text that the log timestamp parser reads as a UTC instant (a date and time with "Z", "UTC",
// "GMT" or an offset, in any of its layouts, or an epoch count), so a time typed into a definition is
// read as it would be in a log; local times and times of day are refused.
std::optional<std::int64_t> parseUtcTimeText(std::u16string_view text);
// A character below U+0020 or U+007F.
bool hasControlCharacter(std::u16string_view text);
bool startsWithMinus(std::u16string_view text);
// "none", "utc", "local", "timeOfDay", exactly.
std::optional<TimeKind> timeKindByName(std::u16string_view name);

namespace json {

// An optional "-" and up to 20 characters in all.
Checked<std::optional<std::int64_t>> readWholeNumberMember(const JsonNode& object, std::u16string_view name);
// Reads "qv" and "tv"; an absent or empty "qv" is the `absent` time, an absent "tv" its ticks.
Checked<RecordTime> readTimeMembers(const JsonNode& object, RecordTime absent);

Checked<std::uint64_t> memberWholeNumberUpTo(const JsonNode& object, std::u16string_view name,
                                             std::u16string_view context, std::uint64_t bound,
                                             std::uint64_t defaultValue);
Checked<std::int64_t> readSignedMember(const JsonNode& object, std::u16string_view name,
                                       std::u16string_view context, std::int64_t defaultValue);
Checked<bool> readBoolMember(const JsonNode& object, std::u16string_view name, std::u16string_view context,
                             bool defaultValue);
Checked<std::u16string> requireTextMember(const JsonNode& object, std::u16string_view name,
                                          std::u16string_view context, std::size_t maxLength, bool required);
// The array node; a null node when the member is absent.
Checked<const JsonNode*> readListMember(const JsonNode& object, std::u16string_view name,
                                        std::u16string_view context, std::size_t maxCount);
// The object node; a null node when the member is absent and not required.
Checked<const JsonNode*> objectMember(const JsonNode& object, std::u16string_view name,
                                      std::u16string_view context, bool required);
// 0 when absent.
Checked<std::int64_t> memberIntInRange(const JsonNode& object, std::u16string_view name,
                                       std::u16string_view context, std::int64_t bound);
// An optional "-" and 1 to 18 digits, so that no overflow can occur.
Checked<std::int64_t> readSmallInteger(const JsonNode& node, std::u16string_view messagePrefix);

Checked<std::optional<std::u16string>> memberString(const JsonNode& object, std::u16string_view name,
                                                    bool required = false);
Checked<std::optional<std::uint64_t>> memberWholeNumber(const JsonNode& object, std::u16string_view name,
                                                        bool required = false);
// An empty text is as an absent one.
Checked<std::optional<std::int64_t>> memberTime(const JsonNode& object, std::u16string_view name);

// The time as "time" (for people), "qv" (the kind's name) and "tv" (the ticks); nothing for no time.
void writeTimeMembers(JsonWriter& writer, const RecordTime& time);

// The members of `node` are among `allowed`, none twice; refused with the message otherwise.
Checked<void> checkObjectMembers(const JsonNode& node, std::span<const std::u16string_view> allowed,
                                 std::u16string_view context);

std::optional<std::uint64_t> wholeNumberOf(const JsonNode* node, std::uint64_t bound);

}  // namespace json
}  // namespace qv
