/*
 * Runs a pattern over a sample and reports its matches as offsets, and describes the regex engine
 * in use. A test run compiles the pattern, makes one settings object from the compiled code and
 * matches repeatedly from a moving position. That object holds the groups of the latest match, so
 * they are copied out before the next call.
 */
#include "search/regex/RegexWorkbench.h"

#include "core/regex/Regex.h"
#include "core/regex/RegexMatch.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::size_t kMaxVersionUnits = 64;

// Cut at the first blank and to at most 64 units.
std::u16string engineVersion() {
  std::u16string version = regexEngineVersion();
  // Without a blank, find gives npos, and the inner minimum then decides the length; "1.2 abc" is
  // cut at 3, leaving "1.2".
  version.resize(std::min(version.find(u' '), std::min(version.size(), kMaxVersionUnits)));
  return version;
}

RegexDialectInfo buildDialectInfo() {
  RegexDialectInfo info{u"varnek-regex-1", u"PCRE2", engineVersion(), u"UTF + UCP", false};
  // Whether JIT is available is learned by compiling a trivial pattern; a failed compile counts as
  // no JIT.
  auto probe = compileRegex(u"a", true);
  info.jit = probe && probe->jit;
  return info;
}

// The number after "at position " in a compile message, 0 when there is none.
std::uint32_t positionInMessage(std::u16string_view message) {
  constexpr std::u16string_view kMarker = u"at position ";
  std::size_t at = message.find(kMarker);
  if (at == std::u16string_view::npos) return 0;
  std::uint32_t value = 0;
  // Stops at the first non-digit, so "at position 12: x" gives 12.
  for (std::size_t i = at + kMarker.size(); i < message.size() && message[i] >= u'0' && message[i] <= u'9';
       ++i) {
    value = value * 10 + static_cast<std::uint32_t>(message[i] - u'0');
  }
  return value;
}

RegexTestMatch takeMatch(const RegexMatchSettings& settings, const std::vector<std::u16string>& names) {
  const RegexSpan whole = settings.group(0).value_or(RegexSpan{});
  RegexTestMatch match{whole.begin, whole.end, {}};
  match.groups.reserve(names.size());
  for (std::size_t g = 1; g <= names.size(); ++g) {
    RegexTestGroup group{names[g - 1], false, 0, 0};
    // A group that took no part is still pushed with set false, so group g stays at index g - 1.
    if (const auto span = settings.group(static_cast<std::uint32_t>(g))) {
      group.set = true;
      group.begin = span->begin;
      group.end = span->end;
    }
    match.groups.push_back(std::move(group));
  }
  return match;
}

}  // namespace

RegexDialectInfo regexDialectInfo() {
  static const RegexDialectInfo info = buildDialectInfo();
  return info;
}

RegexTestResult testRegex(std::u16string_view pattern, bool matchCase, std::u16string_view sample,
                          std::size_t maxMatches, bool duplicateNames) {
  RegexTestResult result;
  auto code = compileRegex(pattern, matchCase, duplicateNames ? kRegexDuplicateNames : 0);
  if (!code) {
    result.error = code.problem().empty() ? std::u16string(u"Invalid regular expression") : code.problem();
    result.errorPosition = positionInMessage(result.error);
    return result;
  }
  result.valid = true;
  result.groupCount = code->captureCount();
  std::vector<std::u16string> names = code->groupNames();

  // From here the pattern counts as valid: trouble goes to `failure`, not `error`, and matches
  // already found are kept.
  auto settings = RegexMatchSettings::create(*code);
  if (!settings) {
    result.failure = asciiToUtf16(regexFailureText(kRegexNoMemoryCode));
    return result;
  }
  std::size_t position = 0;
  // The end of the sample is included so that an empty sample, or a pattern matching only at the
  // end, still gets a try.
  while (position <= sample.size()) {
    auto found = settings->match(sample, position);
    if (!found) {
      result.failure = asciiToUtf16(found.error().context);
      break;
    }
    if (!*found) break;
    const RegexSpan whole = settings->group(0).value_or(RegexSpan{});
    const std::size_t begin = whole.begin;
    const std::size_t end = whole.end;
    if (end > begin) {
      // Tested only once a further non-empty match is found, so exactly maxMatches matches do not
      // count as truncated.
      if (result.matches.size() >= maxMatches) {
        result.truncated = true;
        break;
      }
      result.matches.push_back(takeMatch(*settings, names));
      position = end;
      continue;
    }
    // An empty match leaves the position where it was, so the loop must step on itself or never
    // end. With x* on "ab", empty matches at 0, 1 and 2 are counted, and the one at 2 ends the
    // run.
    ++result.emptyMatches;
    if (begin >= sample.size()) break;
    // Stepping by one unit here would start the next match inside a surrogate pair.
    bool pair =
        isHighSurrogate(sample[begin]) && begin + 1 < sample.size() && isLowSurrogate(sample[begin + 1]);
    position = begin + (pair ? 2 : 1);
  }
  return result;
}

}  // namespace qv
