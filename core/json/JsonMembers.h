#pragma once
// Readers of the members of parsed JSON objects, with one sentence per fault shared by every file and
// request the program reads. Each looks a member up by exact name (the first one with that key).
//
// First family: returns false on failure and sets `error` only while it is empty, so that a document
// reports its first fault; an absent member leaves the field unchanged unless it is required.
// Second family (qv::json, with a context that starts the messages): the value, the default when the
// member is absent, or nothing on failure; the first fault is kept likewise.
// Third family (qv::json::memberString and the two after it): a failure replaces `error`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/JsonNode.h"
#include "core/time/TimeValue.h"

namespace qv {

struct JsonWriter;

bool requireJsonText(const JsonNode& object, std::u16string_view name, std::u16string& value,
                     std::u16string& error, bool required = false);
// 1 to 20 digits, no sign, point or exponent.
bool readJsonIntegerField(const JsonNode& object, std::u16string_view name, std::uint64_t& value,
                          std::u16string& error, bool required = false);
// As readJsonIntegerField; a value the field cannot hold is too large rather than wrapped.
bool readJsonInt64Member(const JsonNode& object, std::u16string_view name, std::int64_t& value,
                         std::u16string& error, bool required = false);
bool readJsonInt32Member(const JsonNode& object, std::u16string_view name, std::uint32_t& value,
                         std::u16string& error, bool required = false);
bool readJsonBoolField(const JsonNode& object, std::u16string_view name, bool& value, std::u16string& error);
// Checks every element before appending any.
bool readJsonTextListField(const JsonNode& object, std::u16string_view name,
                           std::vector<std::u16string>& values, std::u16string& error, std::size_t maxCount);
// An empty text leaves the field unchanged.
bool readJsonUtcTimeField(const JsonNode& object, std::u16string_view name, std::int64_t& ticks,
                          std::u16string& error);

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

// Keeps `message` in `error` only while `error` is empty, so that the first fault found is the one
// reported; always false, for a reader to return.
bool noteFirstFieldError(std::u16string& error, std::u16string message);

// An optional "-" and up to 20 characters in all.
bool readWholeNumberMember(const JsonNode& object, std::u16string_view name, std::int64_t& value,
                           std::u16string& error);
// The time as "time" (for people), "qv" (the kind's name) and "tv" (the ticks); nothing for no time.
void writeTimeMembers(JsonWriter& writer, const RecordTime& time);
// Reads "qv" and "tv"; an absent or empty "qv" leaves the time unchanged.
bool readTimeMembers(const JsonNode& object, RecordTime& time, std::u16string& error);

bool checkMembers(const JsonNode& node, std::span<const std::u16string_view> allowed,
                  std::u16string_view context, std::u16string& error);
// The same check for callers that keep the message elsewhere: the message, or nothing.
std::optional<std::u16string> checkObjectMembers(const JsonNode& node,
                                                 std::span<const std::u16string_view> allowed,
                                                 std::u16string_view context);

std::optional<std::uint64_t> wholeNumberOf(const JsonNode* node, std::uint64_t bound);

std::optional<std::uint64_t> memberWholeNumberUpTo(const JsonNode& object, std::u16string_view name,
                                                   std::u16string_view context, std::uint64_t bound,
                                                   std::uint64_t defaultValue, std::u16string& error);
std::optional<std::int64_t> readSignedMember(const JsonNode& object, std::u16string_view name,
                                             std::u16string_view context, std::int64_t defaultValue,
                                             std::u16string& error);
std::optional<bool> readBoolMember(const JsonNode& object, std::u16string_view name,
                                   std::u16string_view context, bool defaultValue, std::u16string& error);
std::optional<std::u16string> requireTextMember(const JsonNode& object, std::u16string_view name,
                                                std::u16string_view context, std::size_t maxLength,
                                                bool required, std::u16string& error);
// The array node; a null node when the member is absent.
std::optional<const JsonNode*> readListMember(const JsonNode& object, std::u16string_view name,
                                              std::u16string_view context, std::size_t maxCount,
                                              std::u16string& error);
// The object node; a null node when the member is absent and not required.
std::optional<const JsonNode*> objectMember(const JsonNode& object, std::u16string_view name,
                                            std::u16string_view context, bool required,
                                            std::u16string& error);
// 0 when absent.
std::optional<std::int64_t> memberIntInRange(const JsonNode& object, std::u16string_view name,
                                             std::u16string_view context, std::int64_t bound,
                                             std::u16string& error);
// An optional "-" and 1 to 18 digits, so that no overflow can occur.
std::optional<std::int64_t> readSmallInteger(const JsonNode& node, std::u16string_view messagePrefix,
                                             std::u16string& error);

bool memberString(const JsonNode& object, std::u16string_view name, std::u16string& value,
                  std::u16string& error, bool required = false);
bool memberWholeNumber(const JsonNode& object, std::u16string_view name, std::uint64_t& value,
                       std::u16string& error, bool required = false);
bool memberTime(const JsonNode& object, std::u16string_view name, std::int64_t& ticks, std::u16string& error);

}  // namespace json
}  // namespace qv
