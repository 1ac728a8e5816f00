#pragma once
// Reads the members of one object of a saved results file with the file's own messages: each starts
// with the reading's context, and once the reader has a message later ones are dropped, so that its
// refusal names the first fault.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"

namespace qv {

class SavedMemberReader {
 public:
  SavedMemberReader(const JsonNode& object, std::u16string_view context)
      : object_(object), context_(context) {}

  // Every key known and none twice; also refuses a value that is not an object.
  bool known(std::span<const std::u16string_view> names);
  bool text(std::u16string_view name, std::u16string& value, bool required);
  bool boolean(std::u16string_view name, bool& value);
  // 1 to 20 digits with no sign, fraction or exponent, at most `bound`.
  bool whole(std::u16string_view name, std::uint64_t bound, std::uint64_t& value, bool required);
  template <typename Field>
  bool whole(std::u16string_view name, Field& field, bool required) {
    std::uint64_t value = field;
    if (!whole(name, std::numeric_limits<Field>::max(), value, required)) return false;
    field = static_cast<Field>(value);
    return true;
  }
  // A whole number that may begin with a minus sign; its digits stay within the signed range.
  bool signedWhole(std::u16string_view name, std::int64_t& value, bool required);
  // Text the timestamp parser reads as a UTC time.
  bool utcTime(std::u16string_view name, std::int64_t& ticks, bool required);

  bool failed() const { return !problem_.empty(); }
  // Keeps the first message only.
  bool fail(std::u16string message);
  // The first message, for a reader that has failed.
  Refusal refusal() const { return Refusal{problem_}; }

 private:
  // The member, or null when absent (a required one then fails).
  const JsonNode* find(std::u16string_view name, bool required);

  const JsonNode& object_;
  std::u16string_view context_;
  std::u16string problem_;
};

}  // namespace qv
