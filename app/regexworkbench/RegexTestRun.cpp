/*
 * Turns one pattern and one sample into a list of matches with positions, and that outcome into
 * the strings shown for it. runTest picks a path by target: the engine called once per line, the
 * engine called once over all lines joined with LF, that joined run followed by a rule check and a
 * preview, or a separate match loop for custom formats. The paths share splitLines, which keeps
 * the sample offset of each line, and makeMatch, which uses those offsets to turn engine positions
 * into lines, columns and sample positions. No state is kept between calls; the text functions
 * work from a finished result.
 */
#include "app/regexworkbench/RegexTestRun.h"

#include <algorithm>
#include <memory>
#include <set>

#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiProtectionRule.h"
#include "ai/protection/AiRedaction.h"
#include "core/base/Format.h"
#include "core/regex/Regex.h"
#include "core/regex/RegexMatch.h"
#include "core/text/utf/Utf.h"
#include "formats/regex/RegexDialectCheck.h"
#include "search/regex/RegexWorkbench.h"

namespace qv::app {
namespace {

// Counted in UTF-16 units and applied before the sample is split into lines. The note for
// alertRecord in regexTargetNote spells out the same number, so the two have to change together.
constexpr std::size_t kAlertRecordUnits = 1'048'576;
// Counts units of the source text, not of the shown text: an LF counts once although it is shown
// as two characters.
constexpr std::size_t kDisplayUnits = 200;

// The text is a view into the string that was split, so that string must outlive the lines.
struct SampleLine {
  std::size_t start = 0;  // in the sample
  std::u16string_view text;
};

// A line ends at CR LF, a lone CR or a lone LF; a break at the very end leaves one more, empty, line.
std::vector<SampleLine> splitLines(std::u16string_view sample) {
  // "a\r\nb\n" gives three lines: "a" at 0, "b" at 3 and an empty one at 5.
  std::vector<SampleLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    if (sample[i] != u'\r' && sample[i] != u'\n') continue;
    lines.push_back({start, sample.substr(start, i - start)});
    // Steps over the LF of a CR LF so that the pair is one break; without this, each such pair
    // would add an empty line.
    if (sample[i] == u'\r' && i + 1 < sample.size() && sample[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Runs for an empty sample too, so the list holds at least one line. makeMatch indexes it
  // without a check, and the line-by-line test needs one line to find out whether the pattern is
  // valid at all.
  lines.push_back({start, sample.substr(start)});
  return lines;
}

// Each break becomes a single LF whatever it was in the sample, so after a CR LF an offset here is
// smaller than the one in the sample. lineOfJoined and SampleLine::start lead back.
std::u16string joinLines(const std::vector<SampleLine>& lines) {
  std::u16string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) joined += u'\n';
    joined += lines[i].text;
  }
  return joined;
}

struct LinePosition {
  std::size_t line = 0;  // 0-based
  std::size_t column = 0;
};

// A position in the joined text back to its line; a column past a line's end is clamped to it.
LinePosition lineOfJoined(const std::vector<SampleLine>& lines, std::size_t position) {
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t lineEnd = lineStart + lines[i].text.size();
    if (position <= lineEnd || i + 1 == lines.size())
      return {i, std::min(position - std::min(position, lineStart), lines[i].text.size())};
    // The extra one is the LF that joinLines puts between two lines.
    lineStart = lineEnd + 1;
  }
  return {};
}

std::u16string dialectText() {
  const RegexDialectInfo info = regexDialectInfo();
  return format(u"{} {} - Varnek Regex v1 ({})", info.engine, info.version, info.mode);
}

// Positions in `found` count from the start of `subject`, which is either one line or the joined
// text. `whole` says which; when it is set, lineIndex is ignored and both ends are looked up
// separately, since a match may end on a later line than it began.
RegexTestMatch makeMatch(const ::qv::RegexTestMatch& found, std::u16string_view subject,
                         const std::vector<SampleLine>& lines, std::size_t lineIndex, bool whole) {
  RegexTestMatch match;
  LinePosition begin{lineIndex, static_cast<std::size_t>(found.begin)};
  LinePosition end{lineIndex, static_cast<std::size_t>(found.end)};
  if (whole) {
    begin = lineOfJoined(lines, static_cast<std::size_t>(found.begin));
    end = lineOfJoined(lines, static_cast<std::size_t>(found.end));
  }
  match.beginLine = begin.line + 1;
  match.beginColumn = begin.column + 1;
  match.endLine = end.line + 1;
  match.endColumn = end.column + 1;
  match.sampleBegin = lines[begin.line].start + begin.column;
  match.sampleEnd = lines[end.line].start + end.column;
  match.text = std::u16string(subject.substr(found.begin, found.end - found.begin));
  // A group's number comes from its place in the list, so the list must keep an entry for a group
  // that took no part.
  for (std::size_t g = 0; g < found.groups.size(); ++g) {
    const ::qv::RegexTestGroup& group = found.groups[g];
    RegexTestGroup shown{g + 1, group.name, group.set, {}};
    // The value stays empty for a group that took no part; `participated` is what tells it from a
    // group that matched empty text.
    if (group.set) shown.value = std::u16string(subject.substr(group.begin, group.end - group.begin));
    match.groups.push_back(std::move(shown));
  }
  return match;
}

// Takes one engine run into the result: validity, error and groups from the latest run, empty matches
// added, truncation kept, the first message as the note.
void mergeRun(RegexTestResult& result, const ::qv::RegexTestResult& run) {
  result.valid = run.valid;
  result.error = run.error;
  result.errorPosition = run.errorPosition;
  result.groupCount = run.groupCount;
  result.emptyMatches += run.emptyMatches;
  result.truncated = result.truncated || run.truncated;
  if (result.note.empty()) result.note = run.failure;
}

// Makes one run over the joined text, or one run per line with test.matchLimit shared among them.
// Error positions, groups and messages reach the result through mergeRun.
RegexTestResult testTarget(const RegexTest& test, std::u16string_view sample, bool whole,
                           bool repeatedNames) {
  RegexTestResult result;
  result.dialect = dialectText();
  const std::vector<SampleLine> lines = splitLines(sample);
  if (whole) {
    const std::u16string joined = joinLines(lines);
    const ::qv::RegexTestResult run =
        testRegex(test.pattern, test.matchCase, joined, test.matchLimit, repeatedNames);
    mergeRun(result, run);
    for (const ::qv::RegexTestMatch& found : run.matches)
      result.matches.push_back(makeMatch(found, joined, lines, 0, true));
    return result;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t listed = result.matches.size();
    // What earlier lines left of the limit: with 498 of 500 listed, the next line may add 2.
    const std::size_t allowance = listed >= test.matchLimit ? 0 : test.matchLimit - listed;
    // With the limit used up and lines still to come, the test stops, and `truncated` says that
    // lines were left untested. The last line is still run with an allowance of 0, so there the
    // flag comes from the run itself.
    if (allowance == 0 && i + 1 < lines.size()) {
      result.truncated = true;
      break;
    }
    const ::qv::RegexTestResult run =
        testRegex(test.pattern, test.matchCase, lines[i].text, allowance, repeatedNames);
    mergeRun(result, run);
    // The pattern is the same for each line, so an error would only repeat; mergeRun has already
    // stored it.
    if (!run.valid) break;
    for (const ::qv::RegexTestMatch& found : run.matches)
      result.matches.push_back(makeMatch(found, lines[i].text, lines, i, false));
    // A limit hit names its line; a search goes on with the next one, and so does the test.
    if (!run.failure.empty() && result.note == run.failure &&
        result.note.find(u" (line ") == std::u16string::npos)
      result.note += format(u" (line {}; the other lines are still tested, as a search does)", i + 1);
    if (run.truncated) break;
  }
  return result;
}

// Tests the pattern over the joined sample with repeated group names allowed, works out what each
// match would have replaced, then checks the pattern as a rule and builds the preview.
RegexTestResult testProtectionRule(const RegexTest& test) {
  RegexTestResult result = testTarget(test, test.sample, true, true);
  for (RegexTestMatch& match : result.matches) {
    // The whole match is the default, and the first "secret" group that took part overrides it.
    // For (?<secret>a)|x(?<secret>b) on "xb", group 1 took no part and is passed over, and group 2
    // gives "b".
    match.replaced = match.text;
    for (const RegexTestGroup& group : match.groups) {
      if (group.participated && group.name == u"secret") {
        match.replaced = group.value;
        break;
      }
    }
  }
  AiProtectionRule rule;
  rule.id = u"workbench.rule";
  rule.name = u"Tested rule";
  rule.kind = AiProtectionRule::Kind::ValuePattern;
  rule.pattern = test.pattern;
  rule.replacement = test.replacement;
  rule.matchCase = test.matchCase;
  rule.enabled = true;
  if (const Checked<void> usable = checkAiProtectionRule(rule); !usable)
    result.ruleProblem = usable.problem();
  // The rule is checked before this exit even when the pattern is invalid, so that the status can
  // show both messages. The preview stays unset on either problem.
  if (!result.valid || !result.ruleProblem.empty()) return result;
  const auto protection = compileAiDataProtection({rule});
  if (!protection) {
    result.ruleProblem = protection.problem();
    return result;
  }
  // Redacts the same LF-joined text that the matches were found in.
  result.preview = redactForAiLocked(**protection, joinLines(splitLines(test.sample)));
  return result;
}

// Compiles the pattern once, then walks each line with its own loop instead of testRegex. Empty
// matches are counted but not listed.
RegexTestResult testCustomFormatPattern(const RegexTest& test) {
  RegexTestResult result;
  result.dialect = u"ECMAScript (PCRE2) - custom formats";
  const CheckedPattern checked = checkRegexDialect(test.pattern);
  if (!checked.regex) {
    result.error = checked.error;
    // The checker counts from 0 and the result from 1, which leaves 0 free to mean an unknown
    // position.
    result.errorPosition = checked.position ? *checked.position + 1 : 0;
    return result;
  }
  // Set before the match settings are created: a failure there is shown as a note on a valid
  // pattern, not as a pattern error.
  result.valid = true;
  result.groupCount = checked.regex->captureCount();
  Result<RegexMatchSettings> settings = RegexMatchSettings::create(*checked.regex);
  if (!settings) {
    result.note = utf8ToUtf16(settings.error().context);
    return result;
  }
  const std::vector<SampleLine> lines = splitLines(test.sample);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string_view line = lines[i].text;
    std::size_t position = 0;
    // The position may equal the line's length, so that an empty line, or an empty match at a
    // line's end, is still tried.
    while (position <= line.size()) {
      Result<bool> found = settings->match(line, position);
      if (!found) {
        if (result.note.empty())
          result.note = format(u"The pattern is too complex for line {} - simplify it", i + 1);
        // Leaves only this line; the following lines are still tested, and the note keeps the
        // first line that failed.
        break;
      }
      if (!*found) break;
      const RegexSpan whole = settings->group(0).value_or(RegexSpan{});
      if (whole.end == whole.begin) {
        ++result.emptyMatches;
        // Moves one unit on, or the same empty match would be found forever. x* on "ab" is empty
        // at 0, 1 and 2, counts three, and ends the loop at 3.
        position = whole.begin + 1;
        continue;
      }
      // Checked only once a further non-empty match is in hand, so a sample with exactly
      // matchLimit matches is not marked as truncated.
      if (result.matches.size() >= test.matchLimit) {
        result.truncated = true;
        return result;
      }
      ::qv::RegexTestMatch engineMatch{whole.begin, whole.end, {}};
      for (std::uint32_t g = 1; g <= result.groupCount; ++g) {
        ::qv::RegexTestGroup group;
        // The list of names may be shorter than the group count; groups beyond its end stay
        // unnamed.
        if (g - 1 < checked.groupNames.size()) group.name = checked.groupNames[g - 1];
        if (const std::optional<RegexSpan> span = settings->group(g)) {
          group.set = true;
          group.begin = span->begin;
          group.end = span->end;
        }
        engineMatch.groups.push_back(std::move(group));
      }
      result.matches.push_back(makeMatch(engineMatch, line, lines, i, false));
      position = whole.end;
    }
  }
  return result;
}

}  // namespace

RegexTestResult runTest(const RegexTest& test) {
  switch (test.target) {
    case RegexTestTarget::searchRecord:
      return testTarget(test, test.sample, true, false);
    case RegexTestTarget::alertRecord:
      // substr takes what there is when the sample is shorter. The cut keeps the start of the
      // sample, so match positions still fit the full text.
      return testTarget(test, std::u16string_view(test.sample).substr(0, kAlertRecordUnits), true, false);
    case RegexTestTarget::protectionRule:
      return testProtectionRule(test);
    case RegexTestTarget::customFormat:
      return testCustomFormatPattern(test);
    case RegexTestTarget::searchLine:
    case RegexTestTarget::alertLine:
    default:
      return testTarget(test, test.sample, false, false);
  }
}

std::u16string regexStatusText(const RegexTest& test, const RegexTestResult& result) {
  if (test.pattern.empty()) return u"Type a pattern - it is tested on the sample text below as you type.";
  if (!result.valid) {
    std::u16string status = u"Invalid: " + result.error;
    if (!result.ruleProblem.empty()) status += u"\r\nThe rule: " + result.ruleProblem;
    return status;
  }
  std::u16string status;
  const std::size_t count = result.matches.size();
  if (count == 0) {
    // The dialect's sentence follows after ". ", so the sentence ends there.
    status = u"Valid - no match in the sample";
  } else {
    std::set<std::uint64_t> lines;
    for (const RegexTestMatch& match : result.matches) lines.insert(match.beginLine);
    status = format(u"Valid - {} match{}{}", count, count == 1 ? u"" : u"es",
                    lines.size() >= 2 ? format(u" on {} lines", lines.size()) : std::u16string());
  }
  if (result.groupCount > 0)
    status += format(u", {} group{}", result.groupCount, result.groupCount == 1 ? u"" : u"s");
  if (result.truncated) status += u" (the first ones are listed)";
  if (result.emptyMatches > 0)
    status += format(u"; {} empty match{} - never a result", result.emptyMatches,
                     result.emptyMatches == 1 ? u"" : u"es");
  status += u". " + result.dialect + u".";
  if (!result.note.empty()) status += u"\r\n" + result.note;
  if (!result.ruleProblem.empty()) status += u"\r\nThe rule: " + result.ruleProblem;
  return status;
}

// A note or a truncated list is no problem here, and neither is an empty pattern.
bool regexStatusIsProblem(const RegexTest& test, const RegexTestResult& result) {
  return !test.pattern.empty() && (!result.valid || !result.ruleProblem.empty());
}

std::u16string_view regexTargetNote(RegexTestTarget target) {
  switch (target) {
    case RegexTestTarget::searchRecord:
      return u"The whole logical record: its lines joined with a line break (\\n). ^ and $ are the record's "
             u"start "
             u"and end - (?m) makes them each line's; . does not cross a line break unless (?s); \\n matches "
             u"one. "
             u"A record longer than 2,000 lines or 4 MiB is tested in parts.";
    case RegexTestTarget::alertRecord:
      return u"The whole logical record: its lines joined with a line break (\\n). ^ and $ are the record's "
             u"start "
             u"and end - (?m) makes them each line's; . does not cross a line break unless (?s). An alert "
             u"keeps at "
             u"most 1,048,576 characters of a record: beyond, a condition it does not find is unknown, never "
             u"false.";
    case RegexTestTarget::protectionRule:
      return u"A rule tests each value an AI client would receive (a record's text, a field's value) as a "
             u"whole and "
             u"replaces its (?<secret>...) group - a name may repeat, one per alternative - or the whole "
             u"match. The "
             u"preview applies this rule together with the built-in rules, as AI clients receive the text.";
    case RegexTestTarget::customFormat:
      return u"Custom formats use ECMAScript regular expressions, not Varnek Regex v1: named groups "
             u"(?<name>...), a "
             u"leading (?i) for any case, no look-behind. Each line is tested on its own.";
    case RegexTestTarget::searchLine:
    case RegexTestTarget::alertLine:
    default:
      return u"Each line is tested on its own, without its line break: ^ and $ are the line's start and end. "
             u"A "
             u"search splits a line longer than 16 KiB; a match never spans the split.";
  }
}

std::u16string regexMatchWhere(const RegexTestMatch& match) {
  if (match.beginLine == match.endLine)
    return format(u"line {}, {}-{}", match.beginLine, match.beginColumn, match.endColumn - 1);
  return format(u"{}:{} - {}:{}", match.beginLine, match.beginColumn, match.endLine, match.endColumn - 1);
}

// A group without a name goes by its number: "id=42" and an unset second group are joined as
// "id=42  ·  2 (did not take part)".
std::u16string regexMatchGroups(const RegexTestMatch& match, bool rule) {
  std::vector<std::u16string> parts;
  if (rule) parts.push_back(u"replaced: " + regexDisplayText(match.replaced));
  for (const RegexTestGroup& group : match.groups) {
    std::u16string part = group.name.empty() ? format(u"{}", group.number) : group.name;
    part +=
        group.participated ? u"=" + regexDisplayText(group.value) : std::u16string(u" (did not take part)");
    parts.push_back(std::move(part));
  }
  std::u16string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) joined += u"  \u00B7  ";
    joined += parts[i];
  }
  return joined;
}

std::u16string regexDisplayText(std::u16string_view text) {
  std::u16string shown;
  std::size_t kept = 0;
  for (const char16_t c : text) {
    if (c == u'\r') continue;
    // Tested before a character is added, so text of exactly 200 units stays whole and the 201st
    // brings the dots. CRs are skipped earlier and do not count.
    if (kept == kDisplayUnits) return shown + u"...";
    shown += c == u'\n' ? std::u16string_view(u"\\n") : std::u16string_view(&c, 1);
    ++kept;
  }
  return shown;
}

}  // namespace qv::app
