#pragma once
// Reading a tool call's arguments with the same forms and the same words for every tool. A refusal is
// a message for "invalid_arguments".

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"
#include "core/base/Checked.h"
#include "core/json/JsonNode.h"

namespace qv {
class AlertDefinitionStore;
}  // namespace qv

namespace qv::mcp {

namespace detail {

class Arguments {
 public:
  Arguments() = default;
  explicit Arguments(JsonNode root) : root_(std::move(root)), hasRoot_(true) {}

  bool hasRoot() const { return hasRoot_; }
  // The first member of that name (exact, case-sensitive); null when absent or without arguments.
  const JsonNode* find(std::string_view name) const;
  // Absent: the default. Refused for anything but true or false.
  Checked<bool> boolean(std::string_view name, bool fallback) const;
  // Absent: the default (which need not lie in the range). Refused unless plain digits within the range.
  Checked<std::int64_t> integer(std::string_view name, std::int64_t fallback, std::int64_t minimum,
                                std::int64_t maximum) const;
  // The stored alert "alertId" (first) or "alertNumber" names; none when no alert has it. Refused when
  // neither is given or the one given has the wrong form.
  Checked<std::optional<AlertDefinition>> findAlert(const AlertDefinitionStore& store) const;

 private:
  JsonNode root_;
  bool hasRoot_ = false;
};

// A string node that parseDateTimeText accepts, as UTC 100-ns ticks since 1601; a local time is
// converted with the machine's zone rules (kept as it is when that fails).
Checked<std::int64_t> dateArgument(const JsonNode* node, std::string_view name);

}  // namespace detail

// An empty text gives arguments without a root. Otherwise the text must be a JSON object whose member
// names are all in `accepted`; the refusal says why not.
Checked<detail::Arguments> checkArguments(std::string_view text,
                                          std::initializer_list<std::string_view> accepted);

// A number node written with 1 to 19 decimal digits only; leading zeros are fine.
std::optional<std::int64_t> parseDigits(const JsonNode* node);

struct ParsedDateTime {
  std::int64_t ticks = 0;  // 100 ns since 1601-01-01
  bool utc = false;        // false: local wall-clock time
};

std::optional<ParsedDateTime> parseDateTimeText(std::u16string_view text);
// Days from 1601-01-01 in the proleptic Gregorian calendar.
std::int64_t daysSince1601(int year, int month, int day);

}  // namespace qv::mcp
