#include <ctime>

#include <fmt/format.h>

#include "core/text/utf/Utf.h"
#include "mcp/args/ToolArguments.h"

namespace qv::mcp {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysTo1970 = 134'774;

bool isLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// A cursor over the text that reads fixed numbers of digits.
struct DateReader {
  std::u16string_view text;
  std::size_t at = 0;

  bool done() const { return at >= text.size(); }
  bool take(char16_t c) {
    if (done() || text[at] != c) return false;
    ++at;
    return true;
  }
  bool isDigit() const { return !done() && text[at] >= u'0' && text[at] <= u'9'; }
  std::optional<int> digits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!isDigit()) return std::nullopt;
      value = value * 10 + (text[at++] - u'0');
    }
    return value;
  }
};

// Local wall-clock ticks to UTC with the machine's zone rules; nothing when the C library cannot.
std::optional<std::int64_t> localTicksToUtc(std::int64_t localTicks) {
  const std::int64_t seconds = localTicks / kTicksPerSecond - kDaysTo1970 * 86'400;
  const std::int64_t fraction = localTicks % kTicksPerSecond;
  std::int64_t days = seconds / 86'400;
  std::int64_t rest = seconds % 86'400;
  if (rest < 0) {
    rest += 86'400;
    --days;
  }
  // Civil date from days since 1970 (Howard Hinnant's algorithm).
  const std::int64_t z = days + 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  std::tm wall{};
  wall.tm_year = static_cast<int>(year - 1900);
  wall.tm_mon = static_cast<int>(month - 1);
  wall.tm_mday = static_cast<int>(day);
  wall.tm_hour = static_cast<int>(rest / 3600);
  wall.tm_min = static_cast<int>(rest / 60 % 60);
  wall.tm_sec = static_cast<int>(rest % 60);
  wall.tm_isdst = -1;
  const std::time_t utc = std::mktime(&wall);
  if (utc == static_cast<std::time_t>(-1)) return std::nullopt;
  return (static_cast<std::int64_t>(utc) + kDaysTo1970 * 86'400) * kTicksPerSecond + fraction;
}

}  // namespace

std::int64_t daysSince1601(int year, int month, int day) {
  const std::int64_t y = year - 1601;
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += daysInMonth(year, m);
  return days + day - 1;
}

std::optional<ParsedDateTime> parseDateTimeText(std::u16string_view text) {
  DateReader in{text};
  const auto year = in.digits(4);
  if (!year || !in.take(u'-')) return std::nullopt;
  const auto month = in.digits(2);
  if (!month || !in.take(u'-')) return std::nullopt;
  const auto day = in.digits(2);
  if (!day || *year < 1601 || *year > 30827 || *month < 1 || *month > 12 || *day < 1 ||
      *day > daysInMonth(*year, *month))
    return std::nullopt;
  std::int64_t ticks = daysSince1601(*year, *month, *day) * kTicksPerDay;
  if (in.take(u'T') || in.take(u' ')) {
    const auto hour = in.digits(2);
    if (!hour || !in.take(u':')) return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
    int second = 0;
    std::int64_t fraction = 0;
    if (in.take(u':')) {
      const auto read = in.digits(2);
      if (!read || *read > 59) return std::nullopt;
      second = *read;
      if (in.take(u'.') || in.take(u',')) {
        if (!in.isDigit()) return std::nullopt;
        int counted = 0;
        while (in.isDigit()) {
          if (counted < 7) {
            fraction = fraction * 10 + (in.text[in.at] - u'0');
            ++counted;
          }
          ++in.at;
        }
        for (; counted < 7; ++counted) fraction *= 10;
      }
    }
    ticks += (*hour * 3600LL + *minute * 60LL + second) * kTicksPerSecond + fraction;
  }
  ParsedDateTime result{ticks, false};
  if (in.take(u'Z') || in.take(u'z')) {
    result.utc = true;
  } else if (!in.done() && (in.text[in.at] == u'+' || in.text[in.at] == u'-')) {
    const bool ahead = in.text[in.at++] == u'+';
    const auto hours = in.digits(2);
    if (!hours) return std::nullopt;
    in.take(u':');
    const auto minutes = in.digits(2);
    if (!minutes || *hours > 14 || *minutes > 59) return std::nullopt;
    const std::int64_t offset = (*hours * 60LL + *minutes) * 60 * kTicksPerSecond;
    result.ticks += ahead ? -offset : offset;
    result.utc = true;
  }
  if (!in.done()) return std::nullopt;
  return result;
}

namespace detail {

Checked<std::int64_t> dateArgument(const JsonNode* node, std::string_view name) {
  if (node && node->kind == JsonKind::String) {
    if (const auto parsed = parseDateTimeText(node->text)) {
      if (parsed->utc) return parsed->ticks;
      return localTicksToUtc(parsed->ticks).value_or(parsed->ticks);
    }
  }
  return Refusal{
      utf8ToUtf16(fmt::format("\"{}\" is a date and time such as \"2026-11-12T10:00:00\" (this machine's "
                              "wall clock) or with \"Z\" / an "
                              "offset.",
                              name))};
}

}  // namespace detail

}  // namespace qv::mcp
