/*
 * Translates between semantic roles, their keys, customary field names and level words by linear
 * search through constant tables. parseSemanticRole() and semanticRoleKey() share kRoleKeys and
 * undo each other for the roles 1 to 17, while roleFromFieldName() and severityFromWord() each
 * search a table of their own. There is no mutable state, so calls may come in any order. Input is
 * not trimmed, and a text without an entry gives None, nullopt or an empty view, depending on the
 * function.
 */
#include "formats/catalogue/SemanticRole.h"

#include <unicode/uchar.h>

#include <array>

#include "core/text/find/CharClass.h"

namespace qv {

namespace {

// Indexed by the enum value, so the order must follow SemanticRole: Host is 4 and its key stands
// at index 4. The extra slot belongs to None. A key left out at the end would still compile, since
// std::array fills the rest with empty views.
constexpr std::array<std::u16string_view, kSemanticRoleCount + 1> kRoleKeys = {
    u"",       u"timestamp", u"severity", u"message",     u"host",        u"process",
    u"thread", u"logger",    u"source",   u"destination", u"correlation", u"duration",
    u"status", u"method",    u"url",      u"stream",      u"user",        u"exception",
};

struct NamedRole {
  std::u16string_view name;
  SemanticRole role;
};

// Names must be written in lower case: roleFromFieldName() folds the name it looks up but not the
// entry, so an entry with a capital could not match. A name longer than 14 units also needs a
// larger kLongestFieldName.
constexpr NamedRole kFieldNames[] = {
    {u"time", SemanticRole::Timestamp},
    {u"timestamp", SemanticRole::Timestamp},
    {u"@t", SemanticRole::Timestamp},
    {u"ts", SemanticRole::Timestamp},
    {u"datetime", SemanticRole::Timestamp},
    {u"date", SemanticRole::Timestamp},
    {u"@timestamp", SemanticRole::Timestamp},
    {u"log_time", SemanticRole::Timestamp},
    {u"level", SemanticRole::Severity},
    {u"severity", SemanticRole::Severity},
    {u"lvl", SemanticRole::Severity},
    {u"@l", SemanticRole::Severity},
    {u"loglevel", SemanticRole::Severity},
    {u"log.level", SemanticRole::Severity},
    {u"error_severity", SemanticRole::Severity},
    {u"message", SemanticRole::Message},
    {u"msg", SemanticRole::Message},
    {u"@m", SemanticRole::Message},
    {u"@mt", SemanticRole::Message},
    {u"log", SemanticRole::Message},
    {u"logger", SemanticRole::Logger},
    {u"category", SemanticRole::Logger},
    {u"sourcecontext", SemanticRole::Logger},
    {u"thread", SemanticRole::Thread},
    {u"threadid", SemanticRole::Thread},
    {u"thread_id", SemanticRole::Thread},
    {u"host", SemanticRole::Host},
    {u"hostname", SemanticRole::Host},
    {u"pid", SemanticRole::Process},
    {u"process_id", SemanticRole::Process},
    {u"traceid", SemanticRole::Correlation},
    {u"trace_id", SemanticRole::Correlation},
    {u"correlationid", SemanticRole::Correlation},
    {u"correlation_id", SemanticRole::Correlation},
    {u"requestid", SemanticRole::Correlation},
    {u"request_id", SemanticRole::Correlation},
    {u"spanid", SemanticRole::Correlation},
    {u"session_id", SemanticRole::Correlation},
    {u"duration", SemanticRole::Duration},
    {u"elapsed", SemanticRole::Duration},
    {u"latency", SemanticRole::Duration},
    {u"took", SemanticRole::Duration},
    {u"time-taken", SemanticRole::Duration},
    {u"status", SemanticRole::Status},
    {u"statuscode", SemanticRole::Status},
    {u"status_code", SemanticRole::Status},
    {u"sc-status", SemanticRole::Status},
    {u"method", SemanticRole::Method},
    {u"cs-method", SemanticRole::Method},
    {u"url", SemanticRole::Url},
    {u"path", SemanticRole::Url},
    {u"uri", SemanticRole::Url},
    {u"cs-uri-stem", SemanticRole::Url},
    {u"c-ip", SemanticRole::Source},
    {u"src", SemanticRole::Source},
    {u"s-ip", SemanticRole::Destination},
    {u"dst", SemanticRole::Destination},
    {u"stream", SemanticRole::Stream},
    {u"user", SemanticRole::User},
    {u"user_name", SemanticRole::User},
    {u"cs-username", SemanticRole::User},
    {u"cs-host", SemanticRole::Host},
    {u"exception", SemanticRole::Exception},
    {u"@x", SemanticRole::Exception},
};
static_assert(std::size(kFieldNames) == 64);

// Longer than every customary name: a cheap early exit for the many long names that have no role.
constexpr std::size_t kLongestFieldName = 14;

struct LevelWord {
  std::u16string_view word;
  double severity;
};

// A lower number is more severe. Words without a syslog level of their own share one: "fatal"
// takes 2 with "critical", and "trace" and "verbose" take 7 with "debug".
constexpr LevelWord kLevelWords[] = {
    {u"emerg", 0},    {u"emergency", 0}, {u"panic", 0},   {u"alert", 1},       {u"crit", 2},
    {u"critical", 2}, {u"fatal", 2},     {u"err", 3},     {u"error", 3},       {u"warn", 4},
    {u"warning", 4},  {u"notice", 5},    {u"info", 6},    {u"information", 6}, {u"informational", 6},
    {u"debug", 7},    {u"trace", 7},     {u"verbose", 7}, {u"ftl", 2},         {u"crt", 2},
    {u"wrn", 4},      {u"inf", 6},       {u"dbg", 7},     {u"trc", 7},         {u"vrb", 7},
};
static_assert(std::size(kLevelWords) == 25);

// The length of "informational". A longer word added to the table must raise this, or
// severityFromWord() turns it away before the search.
constexpr std::size_t kLongestLevelWord = 13;

bool sameUnitNoCase(char16_t a, char16_t b) {
  if (a == b) return true;
  if (a < 128 && b < 128) return lowerAsciiUnit(a) == lowerAsciiUnit(b);
  // Also reached when just one unit is ASCII: the Kelvin sign U+212A lowers to "k" and so equals
  // "K".
  return u_tolower(a) == u_tolower(b);
}

}  // namespace

bool sameWordNoCase(std::u16string_view a, std::u16string_view b) {
  // Lengths are compared in UTF-16 units, and the loop then pairs the units by index, so this
  // check also keeps b[i] in range.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameUnitNoCase(a[i], b[i])) return false;
  }
  return true;
}

std::optional<SemanticRole> parseSemanticRole(std::u16string_view text) {
  // Starts at 1 to pass over the slot of None, which is therefore not a possible result.
  for (std::size_t i = 1; i < kRoleKeys.size(); ++i) {
    if (sameWordNoCase(text, kRoleKeys[i])) return static_cast<SemanticRole>(i);
  }
  return std::nullopt;
}

std::u16string_view semanticRoleKey(SemanticRole role) {
  auto index = static_cast<std::size_t>(role);
  // The bound matters for a role cast from an arbitrary number: 200 gives an empty view instead of
  // a read past the table.
  return index < kRoleKeys.size() ? kRoleKeys[index] : std::u16string_view();
}

SemanticRole roleFromFieldName(std::u16string_view name) {
  if (name.empty() || name.size() > kLongestFieldName) return SemanticRole::None;
  for (const auto& entry : kFieldNames) {
    if (entry.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      char16_t c = name[i];
      // Lowers the looked-up name alone: "Log.Level" has 9 units, becomes "log.level" and gives
      // Severity.
      char16_t lower = c < 128 ? lowerAsciiUnit(c) : static_cast<char16_t>(u_tolower(c));
      same = lower == entry.name[i];
    }
    if (same) return entry.role;
  }
  return SemanticRole::None;
}

std::optional<double> severityFromWord(std::u16string_view text) {
  if (text.empty() || text.size() > kLongestLevelWord) return std::nullopt;
  for (const auto& entry : kLevelWords) {
    // "WARN" gives 4, while " warn" gives nullopt because the space makes the lengths differ.
    if (sameWordNoCase(text, entry.word)) return entry.severity;
  }
  return std::nullopt;
}

}  // namespace qv
