/*
 * Counts how many words after a line's first colon are W3C extended log field names, comparing
 * each word with a fixed table without regard to case. "#Fields: date time c-ip" gives 3.
 */
#include "formats/detection/W3cFieldNames.h"

#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

constexpr std::u16string_view kW3cFieldNames[] = {
    u"date",       u"time",        u"s-ip",           u"cs-method",       u"cs-uri-stem", u"cs-uri-query",
    u"s-port",     u"cs-username", u"c-ip",           u"cs(User-Agent)",  u"cs(Referer)", u"cs(Cookie)",
    u"cs-host",    u"sc-status",   u"sc-substatus",   u"sc-win32-status", u"sc-bytes",    u"cs-bytes",
    u"time-taken", u"s-sitename",  u"s-computername", u"cs-version"};

bool isW3cFieldName(std::u16string_view word) {
  for (std::u16string_view name : kW3cFieldNames) {
    if (equalsIgnoreCase(word, name)) return true;
  }
  return false;
}

}  // namespace

std::size_t countW3cFieldNames(std::u16string_view line) {
  const std::size_t colon = line.find(u':');
  if (colon == std::u16string_view::npos) return 0;
  std::size_t count = 0;
  std::size_t pos = colon + 1;
  while (pos < line.size()) {
    while (pos < line.size() && (isSpaceOrTab(line[pos]) || line[pos] == u':')) ++pos;
    if (pos >= line.size()) break;
    const std::size_t start = pos;
    while (pos < line.size() && !isSpaceOrTab(line[pos])) ++pos;
    // A word runs to the next blank, so parentheses and inner colons stay part of it:
    // "cs(User-Agent)" matches whole, while "date:time" matches nothing. A repeated name counts
    // each time.
    count += isW3cFieldName(line.substr(start, pos - start)) ? 1 : 0;
  }
  return count;
}

}  // namespace qv
