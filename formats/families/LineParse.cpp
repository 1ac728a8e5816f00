/*
 * Turns the text of one record into fields by choosing a parser from the context's kind. Both
 * FormatContext methods reset the record, set its kind and store the parser's answer in `parsed`;
 * parseLineSelected can go straight to the delimited parser with a column selection. Line-pattern
 * kinds pass through a second switch in parseWithLinePattern, which also explains a failed match
 * in the record's message. User patterns reuse match settings kept per thread.
 */
#include "formats/families/LineParse.h"

#include "formats/extraction/FieldBuilding.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/regex/RegexMatch.h"
#include "formats/families/CefLeefFamily.h"
#include "formats/families/DelimitedFamily.h"
#include "formats/families/JsonFamily.h"
#include "formats/families/KeyValueFamily.h"
#include "formats/families/MySqlFamily.h"
#include "formats/families/SegmentFamily.h"
#include "formats/families/SyslogFamily.h"
#include "formats/families/WebAccessFamily.h"
#include "formats/profile/ColumnSelection.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/RecordType.h"

namespace qv {

namespace {

constexpr std::u16string_view kNoMatchMessage = u"Line does not match the format";
constexpr std::u16string_view kTooComplexMessage = u"Pattern too complex for this line";

// Match data, limits and JIT stack are made once per thread and pattern, not per line. Holding the
// pattern keeps its address from being taken by another pattern while the settings point at it.
struct ThreadPatternMatcher {
  std::shared_ptr<const CompiledPattern> pattern;
  // Declared after the pattern so that it is destroyed before it, as the settings point into the
  // pattern.
  std::optional<RegexMatchSettings> settings;
};

// Each thread keeps one slot, so a thread that alternates between two patterns builds the settings
// anew at each change. The returned pointer refers to that slot and must not be kept across a call
// with another pattern.
Result<RegexMatchSettings*> matcherFor(const std::shared_ptr<const CompiledPattern>& pattern) {
  thread_local ThreadPatternMatcher matcher;
  if (matcher.pattern != pattern || !matcher.settings) {
    // Settings go first, while the pattern they point at is still held. If creation then fails,
    // the slot is empty and the next call tries again.
    matcher.settings.reset();
    matcher.pattern.reset();
    auto created = RegexMatchSettings::create(pattern->regex);
    if (!created) return created.error();
    matcher.settings.emplace(std::move(*created));
    matcher.pattern = pattern;
  }
  return &*matcher.settings;
}

bool parseWithCustomPattern(const FormatContext& context, std::u16string_view line, ParsedRecord& record) {
  if (!context.pattern || !context.pattern->regex) return false;
  auto matcher = matcherFor(context.pattern);
  // A failure to build the settings is carried on as a failed match, so both kinds of failure end
  // in the same branch. Past that branch the matcher is known to exist.
  Result<bool> found = matcher ? (*matcher)->match(line, 0) : Result<bool>(matcher.error());
  if (!found) {
    // Whatever made the engine give up (a limit, a recursion loop, no memory), the line is not judged.
    record.message = kTooComplexMessage;
    return false;
  }
  if (!*found) return false;
  const auto& names = context.pattern->groupNames;
  // Names are indexed by group number; the smaller count keeps both lookups in range.
  const std::size_t groups = std::min<std::size_t>((*matcher)->pairCount(), names.size());
  // Group 0 is the whole match and gets no field.
  for (std::size_t i = 1; i < groups; ++i) {
    if (names[i].empty()) continue;
    const auto span = (*matcher)->group(static_cast<std::uint32_t>(i));
    // A named group that took no part in the match adds no field: with two alternatives, only the
    // groups of the one that matched appear.
    if (!span) continue;
    record.addField(line, names[i], 0, 0, static_cast<std::uint32_t>(span->begin),
                    static_cast<std::uint32_t>(span->end));
  }
  return true;
}

// The first head is used only by the multi-line kinds. A kind without a case gives false and no
// fields. A kind added to the line-pattern group also needs a case in parseWithLinePattern, or its
// lines are reported as not matching.
bool parseByKind(const FormatContext& context, std::u16string_view text, ParsedRecord& record,
                 const LineHead* firstHead) {
  switch (context.kind) {
    case kFormatJson:
    case kFormatJsonl:
    case kFormatDocker:
    case kFormatClef:
    case kFormatPgJson:
      return formats::parseJsonFamily(context, text, record);
    case kFormatCsv:
    case kFormatCsvSemicolon:
    case kFormatTsv:
    case kFormatDelimitedPipe:
    case kFormatDelimited:
    case kFormatIis:
    case kFormatPgCsv:
      return parseDelimitedLine(context, text, record);
    case kFormatLogfmt:
    case kFormatIni:
    case kFormatProperties:
    case kFormatEnv:
      return parseKeyValueLine(context, text, record);
    case kFormatSyslog3164:
    case kFormatSyslog5424:
    case kFormatApacheCommon:
    case kFormatApacheCombined:
    case kFormatNginx:
    case kFormatPattern:
    case kFormatMySqlGeneral:
      return parseWithLinePattern(context, text, record);
    case kFormatCri:
    case kFormatAppLog:
    case kFormatMySqlSlow:
    case kFormatHttp:
    case kFormatQlikScriptTrace:
      return parseMultilineRecord(context, text, record, firstHead);
    case kFormatCef:
    case kFormatLeef:
      return parseCefLeef(context, text, record);
    case kFormatFix:
    case kFormatHl7:
    case kFormatX12:
    case kFormatEdifact:
      return parseSegmentMessage(context, text, record);
    case kFormatCustom:
      // A custom kind without its format counts as not parsed instead of following a null pointer.
      return context.customFormat &&
             parseWithCustomFormat(*context.customFormat, context.columnNames, text, record);
    default:
      return false;
  }
}

bool parseLineEveryField(const FormatContext& context, std::u16string_view text, ParsedRecord& record,
                         const LineHead* firstHead) {
  // The record may be reused from line to line, so it is cleared before any parser adds to it.
  record.clear();
  record.kind = context.kind;
  record.parsed = parseByKind(context, text, record, firstHead);
  return record.parsed;
}

}  // namespace

bool FormatContext::parseLine(std::u16string_view text, ParsedRecord& record) const {
  return parseLineEveryField(*this, text, record, nullptr);
}

bool FormatContext::parseLineSelected(std::u16string_view text, ParsedRecord& record,
                                      const ColumnSelection& selection, const LineHead* firstHead) const {
  // A selection made for another number of columns cannot be applied to this context, so every
  // field is read instead.
  if (selection.off || selection.madeForColumns != columnNames.size())
    return parseLineEveryField(*this, text, record, firstHead);
  record.clear();
  record.kind = kind;
  // This path skips the switch on the kind, so an active selection belongs only with kinds that
  // the delimited parser reads.
  record.parsed = parseDelimitedLine(*this, text, record, &selection);
  return record.parsed;
}

bool parseWithLinePattern(const FormatContext& context, std::u16string_view line, ParsedRecord& record) {
  // The readers take their last field up to the end of the view, so a line end left on would
  // become part of the message.
  line = withoutLineEnds(line);
  bool matched = false;
  switch (context.kind) {
    case kFormatSyslog5424:
      matched = parseSyslogRecord(line, record);
      break;
    case kFormatSyslog3164:
      matched = parseRfc3164Fields(line, record);
      break;
    case kFormatApacheCommon:
    case kFormatApacheCombined:
    case kFormatNginx:
      matched = parseWebAccessFields(context.kind, line, record);
      break;
    case kFormatMySqlGeneral:
      matched = parseMysqlGeneralFields(line, record);
      break;
    case kFormatPattern:
      matched = parseWithCustomPattern(context, line, record);
      break;
    default:
      break;
  }
  // A message already set, such as the one for a pattern that is too complex, is kept. The record
  // must therefore arrive without a message from an earlier line.
  if (!matched && record.message.empty()) record.message = kNoMatchMessage;
  record.parsed = matched;
  return matched;
}

// Any kind but plain text gets its own argument back by reference, so the result must not outlive
// the context passed in.
const FormatContext& sharedFormatContext(const FormatContext& context) {
  if (context.kind != kFormatText) return context;
  // Built on the first plain-text call; the language makes that initialisation run once even when
  // threads arrive together.
  static const FormatContext shared =
      makeFormatContext(kFormatJsonl, {}, FormatContextOptions{u';', true, {}});
  return shared;
}

}  // namespace qv
