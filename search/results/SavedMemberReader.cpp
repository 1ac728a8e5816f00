/*
 * Reads typed values by name from one JSON object and records a message for the first that is
 * missing or wrong. After a failure the reading methods return at once, so a caller can list all
 * its reads and test `failed()` once at the end. An absent optional member leaves the caller's
 * variable as it was, so defaults must be set beforehand. The object is held by reference and the
 * context as a view, so both must outlive the reader.
 */
#include "search/results/SavedMemberReader.h"

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

// The largest 64-bit value, 18446744073709551615, has 20 digits. A run of 20 digits can still be
// larger, which the bound check catches later.
constexpr std::size_t kSavedWholeNumberDigits = 20;

bool isSavedDigitRun(std::u16string_view text) {
  return !text.empty() && text.size() <= kSavedWholeNumberDigits && isAsciiDigits(text);
}

}  // namespace

// The false result lets a reading method fail in one return statement. An empty message would not
// count as a failure, because `failed()` looks at the text.
bool SavedMemberReader::fail(std::u16string message) {
  if (problem_.empty()) problem_ = std::move(message);
  return false;
}

bool SavedMemberReader::known(std::span<const std::u16string_view> names) {
  if (failed()) return false;
  if (auto members = json::checkObjectMembers(object_, names, context_); !members)
    return fail(members.problem());
  return true;
}

const JsonNode* SavedMemberReader::find(std::u16string_view name, bool required) {
  const JsonNode* member = JsonNode::member(object_, name);
  if (member == nullptr && required) fail(format(u"{}: no \"{}\"", context_, name));
  return member;
}

bool SavedMemberReader::text(std::u16string_view name, std::u16string& value, bool required) {
  if (failed()) return false;
  const JsonNode* member = find(name, required);
  // Null has two meanings: an absent optional member, which is a success, or a missing required
  // one, for which `find` has already recorded the message.
  if (member == nullptr) return !failed();
  if (member->kind != JsonKind::String) return fail(format(u"{}: \"{}\" must be text", context_, name));
  value = member->text;
  return true;
}

bool SavedMemberReader::boolean(std::u16string_view name, bool& value) {
  if (failed()) return false;
  const JsonNode* member = find(name, false);
  if (member == nullptr) return true;
  if (member->kind != JsonKind::Boolean)
    return fail(format(u"{}: \"{}\" must be true or false", context_, name));
  value = member->text == u"true";
  return true;
}

bool SavedMemberReader::whole(std::u16string_view name, std::uint64_t bound, std::uint64_t& value,
                              bool required) {
  if (failed()) return false;
  const JsonNode* member = find(name, required);
  if (member == nullptr) return !failed();
  if (member->kind != JsonKind::Number || !isSavedDigitRun(member->text)) {
    return fail(format(u"{}: \"{}\" must be a whole number", context_, name));
  }
  // For an 8-bit field the bound is 255, so "256" passes the digit test but is refused here, and
  // the narrowing cast in the header loses nothing.
  const auto read = parseWholeNumberText(member->text, bound);
  if (!read) return fail(format(u"{}: \"{}\" is too large", context_, name));
  value = *read;
  return true;
}

bool SavedMemberReader::signedWhole(std::u16string_view name, std::int64_t& value, bool required) {
  if (failed()) return false;
  const JsonNode* member = find(name, required);
  if (member == nullptr) return !failed();
  std::u16string_view digits = member->text;
  const bool negative = digits.starts_with(u'-');
  // A lone minus sign leaves an empty run, which the digit test refuses.
  if (negative) digits.remove_prefix(1);
  if (member->kind != JsonKind::Number || !isSavedDigitRun(digits)) {
    return fail(format(u"{}: \"{}\" must be a whole number", context_, name));
  }
  // The bound is the same for both signs, so negating cannot overflow; the lowest 64-bit value
  // itself is refused as too large.
  constexpr auto kSignedBound = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto read = parseWholeNumberText(digits, kSignedBound);
  if (!read) return fail(format(u"{}: \"{}\" is too large", context_, name));
  value = negative ? -static_cast<std::int64_t>(*read) : static_cast<std::int64_t>(*read);
  return true;
}

bool SavedMemberReader::utcTime(std::u16string_view name, std::int64_t& ticks, bool required) {
  std::u16string text;
  // Presence is asked separately because `text` also succeeds for an absent optional member, and
  // the empty string would then be parsed as a time.
  const bool present = JsonNode::member(object_, name) != nullptr;
  if (!this->text(name, text, required) || !present) return !failed();
  const auto parsed = parseUtcTimeText(text);
  if (!parsed) return fail(format(u"{}: \"{}\" is not a UTC time", context_, name));
  ticks = *parsed;
  return true;
}

}  // namespace qv
